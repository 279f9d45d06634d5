/*
 * Asks how the head of a points file is to be read and shows the outcome at once. A change to the
 * file's form runs the reader's preview over the head again; form_changed then sets the form's
 * controls to what the reader settled on, refills the column boxes and the table, and lets
 * show_roles mark the headings and decide whether OK is enabled. A change of a column needs only
 * that last step. The filling flag separates changes made by the code from those made by the user,
 * and only the user's count as chosen. Everything else about the form is left to the reader's
 * detection.
 */
#include "app/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The rows and columns the table shows.
constexpr std::size_t preview_rows = 20;
constexpr std::size_t max_table_columns = 200;

// The name serves three ends: the object name of the column's box, the header name looked for when
// no column was given, and the word shown in the preview's heading.
struct Role {
    const char* name;  // the object name's and the reader's
    const char* label; // the form's
    bool optional;
};
// The index into this table is also the index into role_members and columns, so the three must
// keep the same order. x and y must stay first: the fallback columns and the test for OK rely on
// places 0 and 1.
constexpr Role roles[Import_dialog::role_count] = {
    {"x", QT_TRANSLATE_NOOP("Import_dialog", "&x:"), false},
    {"y", QT_TRANSLATE_NOOP("Import_dialog", "&y:"), false},
    {"weight", QT_TRANSLATE_NOOP("Import_dialog", "&Weight:"), true},
    {"sx", QT_TRANSLATE_NOOP("Import_dialog", "&sx (uncertainty of x):"), true},
    {"sy", QT_TRANSLATE_NOOP("Import_dialog", "sy (uncer&tainty of y):"), true},
    {"excluded", QT_TRANSLATE_NOOP("Import_dialog", "&Excluded (0 or 1):"), true},
};

// The character is stored as an int in the item's data and turned back into a char when it is
// read.
struct Delimiter {
    char c;
    const char* label;
};
constexpr Delimiter delimiters[] = {{',', QT_TRANSLATE_NOOP("Import_dialog", "Comma")},
                                    {';', QT_TRANSLATE_NOOP("Import_dialog", "Semicolon")},
                                    {'\t', QT_TRANSLATE_NOOP("Import_dialog", "Tab")},
                                    {' ', QT_TRANSLATE_NOOP("Import_dialog", "Spaces")}};

// Lets one loop read and write the column choices of the options by role index.
VELK::Column_choice VELK::Point_file_options::*const role_members[Import_dialog::role_count] = {
    &VELK::Point_file_options::x,  &VELK::Point_file_options::y,  &VELK::Point_file_options::weight,
    &VELK::Point_file_options::sx, &VELK::Point_file_options::sy, &VELK::Point_file_options::excluded};

QString lower(const std::string& s) { return QString::fromStdString(s).toLower(); }

// The 1-based field a choice names among names (by number, or by name:
// exactly, then ignoring case), or 0.
std::size_t field_of(const VELK::Column_choice& c, const std::vector<std::string>& names, std::size_t fields)
{
    // A number takes precedence over a name. One past the last field gives 0 and does not fall
    // back to the name.
    if (c.number != 0)
        return c.number <= fields ? c.number : 0;
    if (c.name.empty())
        return 0;
    // The exact pass runs over all names before the loose one: with the header "X", "x" the name
    // "x" finds field 2, not field 1.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == c.name)
            return i + 1;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (lower(names[i]) == lower(c.name))
            return i + 1;
    return 0;
}

// A column's heading: its number and the header's name, if any.
QString field_title(std::size_t i, const std::vector<std::string>& names)
{
    // The name is filled in last, so that a percent sign in it is not taken for a placeholder.
    // Index 0 named "time" gives "1: time"; an empty or missing name gives "field 1".
    if (i < names.size() && !names[i].empty())
        return QStringLiteral("%1: %2").arg(i + 1).arg(QString::fromStdString(names[i]));
    return Import_dialog::tr("field %1").arg(i + 1);
}

} // namespace

Import_dialog::Import_dialog(const QString& name, std::string head_, const VELK::Point_file_options& initial_,
                             QWidget* parent)
    : QDialog(parent), head(std::move(head_)), initial(initial_)
{
    setObjectName(QStringLiteral("import dialog"));
    setWindowTitle(tr("Import Points - %1").arg(name));

    auto* intro = new QLabel(tr("Choose the columns to read as x and y, and any of the optional columns. "
                                "The table shows the first rows as they are read."),
                             this);
    intro->setWordWrap(true);
    reason = new QLabel(this);
    reason->setObjectName(QStringLiteral("reason"));
    reason->setWordWrap(true);
    reason->setVisible(false);

    auto* form_group = new QGroupBox(tr("The file's form"), this);
    auto* form_layout = new QFormLayout(form_group);
    delimiter = new QComboBox(form_group);
    delimiter->setObjectName(QStringLiteral("delimiter"));
    // The labels are translated here, when the box is filled; the table itself holds the source
    // text.
    for (const Delimiter& d : delimiters)
        delimiter->addItem(tr(d.label), int(d.c));
    decimal = new QComboBox(form_group);
    decimal->setObjectName(QStringLiteral("decimal mark"));
    decimal->addItem(tr("Point (1.5)"), 0);
    decimal->addItem(tr("Comma (1,5)"), 1);
    header = new QCheckBox(tr("The first line &names the columns"), form_group);
    header->setObjectName(QStringLiteral("header"));
    form_layout->addRow(tr("&Delimiter:"), delimiter);
    form_layout->addRow(tr("Decimal &mark:"), decimal);
    form_layout->addRow(header);

    auto* column_group = new QGroupBox(tr("Columns"), this);
    auto* column_layout = new QFormLayout(column_group);
    for (int r = 0; r < role_count; ++r) {
        columns[r] = new QComboBox(column_group);
        columns[r]->setObjectName(QLatin1String(roles[r].name));
        column_layout->addRow(tr(roles[r].label), columns[r]);
        // Connected while the boxes are still empty. fill_columns blocks their signals, so filling
        // them does not call show_roles.
        connect(columns[r], &QComboBox::currentIndexChanged, this, &Import_dialog::show_roles);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(form_group);
    top->addWidget(column_group);

    table = new QTableWidget(this);
    table->setAccessibleName(tr("Preview of the first rows"));
    table->setObjectName(QStringLiteral("import preview"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Only shown, never edited: Tab goes on to the next control.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->setVisible(false);
    table->setMinimumSize(480, 220);

    skip = new QCheckBox(tr("S&kip rows that do not read"), this);
    skip->setObjectName(QStringLiteral("skip bad rows"));
    skip->setToolTip(tr("Read the other rows, and say afterwards how many rows were skipped. "
                        "Otherwise a file with any row that does not read adds nothing."));
    skip->setChecked(initial.skip_bad_rows);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reason);
    layout->addWidget(intro);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addWidget(skip);
    layout->addWidget(buttons);

    // As given (a remembered choice) or as the reader detects them.
    delimiter_chosen = initial.delimiter != 0;
    // A negative value means that nothing was given, as 0 does for the delimiter. What was not
    // given stays open for the reader to detect.
    decimal_chosen = initial.decimal_comma >= 0;
    header_chosen = initial.header >= 0;
    // A delimiter that is not in the list is found at -1, which max() turns into the first entry,
    // Comma. It still counts as chosen, so form_options then reports a comma.
    if (delimiter_chosen)
        delimiter->setCurrentIndex(std::max(delimiter->findData(int(initial.delimiter)), 0));
    if (decimal_chosen)
        decimal->setCurrentIndex(initial.decimal_comma);
    if (header_chosen)
        header->setChecked(initial.header == 1);
    // The first fill comes before the three connections below, so setting the initial values does
    // not pass for a choice by the user.
    form_changed();

    // form_changed sets this box too, which emits the same signal. Without the test for filling, a
    // detected delimiter would be marked as chosen and the preview would start again from within
    // itself.
    connect(delimiter, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling) {
            delimiter_chosen = true;
            form_changed();
        }
    });
    connect(decimal, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling) {
            decimal_chosen = true;
            form_changed();
        }
    });
    connect(header, &QCheckBox::toggled, this, [this] {
        if (!filling) {
            header_chosen = true;
            form_changed();
        }
    });
}

// An empty text hides the label, so it takes no space in the layout.
void Import_dialog::set_reason(const QString& text)
{
    reason->setText(text);
    reason->setVisible(!text.isEmpty());
}

// role is compared with the names in roles; an unknown one gives a null pointer, which the caller
// must be ready for.
QComboBox* Import_dialog::column_box(const char* role) const
{
    for (int r = 0; r < role_count; ++r)
        if (qstrcmp(roles[r].name, role) == 0)
            return columns[r];
    return nullptr;
}

// Passes on only what was chosen, not all that the controls show. If the user sets just the
// decimal mark, delimiter and header go back as undecided and the reader detects them anew under
// that mark.
VELK::Point_file_options Import_dialog::form_options() const
{
    VELK::Point_file_options o;
    if (delimiter_chosen)
        o.delimiter = char(delimiter->currentData().toInt());
    o.decimal_comma = decimal_chosen ? decimal->currentData().toInt() : -1;
    o.header = header_chosen ? (header->isChecked() ? 1 : 0) : -1;
    return o;
}

VELK::Point_file_options Import_dialog::options() const
{
    // Starts from the form alone and adds the columns and the skip choice, so a delimiter that was
    // only detected is not fixed in the result. A box set to "none" holds 0, which becomes a
    // choice with neither number nor name.
    VELK::Point_file_options o = form_options();
    for (int r = 0; r < role_count; ++r) {
        // By field number: a header may hold a name twice.
        const int field = columns[r]->currentData().toInt();
        (o.*role_members[r]) = VELK::Column_choice{{}, field > 0 ? std::size_t(field) : 0};
    }
    o.skip_bad_rows = skip->isChecked();
    return o;
}

void Import_dialog::form_changed()
{
    const VELK::Point_file_preview preview = VELK::preview_points(head, form_options(), preview_rows);
    // Set before the controls are touched and cleared only after the last of them, since each
    // change below can emit a signal that leads back here.
    filling = true;
    // Shows the delimiter the reader settled on. If none of the entries matches it, the box stays
    // as it was.
    for (int i = 0; i < delimiter->count(); ++i)
        if (char(delimiter->itemData(i).toInt()) == preview.delimiter)
            delimiter->setCurrentIndex(i);
    decimal->setCurrentIndex(preview.decimal_comma ? 1 : 0);
    header->setChecked(preview.header);
    fill_columns(preview);
    fill_table(preview);
    // Must be cleared before show_roles, which returns at once while it is set and would leave the
    // new table without headings.
    filling = false;
    show_roles();
}

void Import_dialog::fill_columns(const VELK::Point_file_preview& preview)
{
    // At least two fields are offered, so x and y have something to choose even when the preview
    // finds fewer.
    const std::size_t fields = std::max<std::size_t>(preview.fields, 2);
    for (int r = 0; r < role_count; ++r) {
        QComboBox* box = columns[r];
        // Keep the field chosen where the new form has it; the first time,
        // initial's choice, else the header's column of the role's name.
        std::size_t field = 0;
        // Only the first fill looks at initial. Later ones start from what the boxes hold, so a
        // new delimiter does not undo the columns the user picked.
        if (first_fill) {
            VELK::Column_choice c = initial.*role_members[r];
            if (!c.given())
                c.name = roles[r].name;
            field = field_of(c, preview.names, fields);
            if (field == 0 && !roles[r].optional)
                field = std::size_t(r) + 1; // the first two, as the reader takes them
        } else {
            field = std::size_t(std::max(box->currentData().toInt(), 0));
            // With field 5 chosen and only 3 fields in the new form, an optional role falls back
            // to 0, x to field 1 and y to field 2.
            if (field > fields)
                field = roles[r].optional ? 0 : std::min<std::size_t>(std::size_t(r) + 1, fields);
        }
        // clear() and addItem() change the current index along the way. With signals blocked,
        // nothing connected to the box sees a half-filled list.
        const QSignalBlocker block(box);
        box->clear();
        // A column the header names so is always read as such: "none" is
        // offered only where the header has none of the role's name.
        const bool named =
            roles[r].optional && field_of(VELK::Column_choice{roles[r].name, 0}, preview.names, fields) != 0;
        if (roles[r].optional && !named)
            box->addItem(tr("none"), 0);
        for (std::size_t i = 0; i < fields; ++i)
            box->addItem(field_title(i, preview.names), int(i + 1));
        const int at = box->findData(int(field));
        box->setCurrentIndex(std::max(at, 0));
    }
    first_fill = false;
}

void Import_dialog::fill_table(const VELK::Point_file_preview& preview)
{
    // A head of a file can hold some ten thousand fields; the table shows
    // the first of them (all can be chosen).
    const std::size_t fields = std::min(std::max<std::size_t>(preview.fields, 2), max_table_columns);
    // This removes the headings as well as the cells, so show_roles has to run after each fill.
    table->clear();
    table->setColumnCount(int(fields));
    table->setRowCount(int(preview.rows.size()));
    // Rows may differ in length: cells past the end of a short row stay empty, and fields past the
    // table's last column are dropped. The table owns the items it is given.
    for (std::size_t r = 0; r < preview.rows.size(); ++r)
        for (std::size_t c = 0; c < preview.rows[r].size() && c < fields; ++c)
            table->setItem(int(r), int(c), new QTableWidgetItem(QString::fromStdString(preview.rows[r][c])));
}

void Import_dialog::show_roles()
{
    if (filling)
        return;
    // Each heading: the field and the header's name, and what it is read as.
    const VELK::Point_file_preview preview = VELK::preview_points(head, form_options(), 0);
    for (int c = 0; c < table->columnCount(); ++c) {
        QStringList as;
        // The boxes hold 1-based field numbers and the table counts from 0. One field can have
        // several roles: field 1 named "t" and read as both x and weight gets "1: t" with "(x,
        // weight)" below it.
        for (int r = 0; r < role_count; ++r)
            if (columns[r]->currentData().toInt() == c + 1)
                as << QLatin1String(roles[r].name);
        QString title = field_title(std::size_t(c), preview.names);
        if (!as.isEmpty())
            title += QStringLiteral("\n(%1)").arg(as.join(QStringLiteral(", ")));
        // A new item each time: the table takes it over and deletes the heading it replaces, so a
        // bold font from an earlier choice does not linger.
        auto* item = new QTableWidgetItem(title);
        QFont font = item->font();
        font.setBold(!as.isEmpty());
        item->setFont(font);
        table->setHorizontalHeaderItem(c, item);
    }
    // Wide enough for each heading (bold when chosen) and its cells, and no
    // narrower than a column is by default.
    table->resizeColumnsToContents();
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, std::max(table->columnWidth(c), table->horizontalHeader()->defaultSectionSize()));
    // x and y may not be the same field. Only this pair is compared, so an optional role may share
    // a field with either of them.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(columns[0]->currentData() != columns[1]->currentData());
}
