#include "app/point_document.h"

#include "app/early_read.h"
#include "app/import_dialog.h"
#include "app/point_data_file.h"
#include "app/point_edit.h"
#include "app/point_file_io.h"
#include "app/point_store.h"
#include "app/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QUndoStack>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Holds the prompts in a static local, built on first use, so they can be set or read at any
// moment without depending on the order in which statics are initialised.
Document_prompts& prompts()
{
    static Document_prompts p;
    return p;
}

const char* const point_filter =
    QT_TRANSLATE_NOOP("Point_document", "Point files (*.csv *.tsv *.txt *.dat);;All files (*)");

// Runs the dialog and returns the chosen file, or an empty string when the user cancelled. The
// folder is remembered only after a file was accepted, so a cancelled dialog leaves the last
// folder as it was.
QString dialog_file(QWidget* parent, const QString& caption, const QString& filter, bool save, const QString& folder)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setObjectName(QStringLiteral("point file dialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets the first of the filter's.
    const qsizetype star = filter.indexOf(QLatin1String("*."));
    // For "Point files (*.csv *.tsv ...)" the text after the first "*." is "csv *.tsv ...", and
    // cutting it at the first space or closing bracket leaves "csv". A filter with no "*." sets no
    // suffix.
    if (save && star >= 0)
        dialog.setDefaultSuffix(filter.mid(star + 2).section(QRegularExpression(QStringLiteral("[ )]")), 0, 0));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = dialog.selectedFiles().constFirst();
    remember_folder(file);
    return file;
}

Narrow_answer dialog_narrow(QWidget* parent, const QString& file, const QString& left_out)
{
    QMessageBox box(QMessageBox::Warning, demo_title,
                    Point_document::tr("Saving over %1 would leave out %2.").arg(QFileInfo(file).fileName(), left_out),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(Point_document::tr("Save the points to another file to keep this one as it is."));
    QPushButton* save_as = box.addButton(Point_document::tr("Save &As..."), QMessageBox::AcceptRole);
    QPushButton* save = box.addButton(Point_document::tr("&Save Anyway"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save_as);
    box.exec();
    if (box.clickedButton() == save_as)
        return Narrow_answer::save_as;
    if (box.clickedButton() == save)
        return Narrow_answer::save;
    return Narrow_answer::cancel;
}

// The form a save to file gives it: the form of the file the points came
// from (file itself for Save), with a delimiter that suits a new name's
// ending.
VELK::Point_file_layout layout_for(const QString& file, const QString& document_file)
{
    VELK::Point_file_format format;
    // Reads the form from the document's file as it is on disk now, so this has to run before a
    // save overwrites that file.
    const bool known = !document_file.isEmpty() && point_file_format(document_file, format);
    // Returns before the ending is looked at: a .csv file that holds tabs keeps its tabs when it
    // is saved over itself.
    if (known && QFileInfo(file) == QFileInfo(document_file))
        return VELK::layout_of(format);
    if (!known) { // the program's own form: a header "x,y"
        format.header_line = "x,y";
        format.header = {"x", "y"};
    }
    const QString suffix = QFileInfo(file).suffix().toLower();
    // From a semicolon file, a new name in .tsv gets tabs, one in .csv keeps the semicolons, and
    // one in .txt keeps whatever the source used. From a tab file, a name in .csv gets commas.
    char delimiter = format.delimiter;
    if (suffix == QLatin1String("tsv"))
        delimiter = '\t';
    else if (suffix == QLatin1String("csv") && delimiter != ';')
        delimiter = ',';
    return VELK::layout_of(format, delimiter);
}

Discard_answer dialog_discard(QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning, demo_title,
                    Point_document::tr("The points have changed since they were last saved."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(Point_document::tr("Do you want to save them?"));
    box.setDefaultButton(QMessageBox::Save);
    // Each answer has a key of its own (Alt+S, Alt+D, Alt+C), whatever
    // texts the platform gives the standard buttons.
    box.button(QMessageBox::Save)->setText(Point_document::tr("&Save"));
    box.button(QMessageBox::Discard)->setText(Point_document::tr("&Discard"));
    box.button(QMessageBox::Cancel)->setText(Point_document::tr("&Cancel"));
    switch (box.exec()) {
    case QMessageBox::Save:
        return Discard_answer::save;
    case QMessageBox::Discard:
        return Discard_answer::discard;
    default:
        return Discard_answer::cancel;
    }
}

// Reads text with options into data when it holds no error; a long text
// under a progress dialog. False when the user cancelled.
bool read_text_shown(QWidget* parent, std::string_view text, const VELK::Point_file_options& options, Point_data& data,
                     VELK::Point_file_result& result)
{
    const qsizetype lines = std::count(text.begin(), text.end(), '\n');
    if (lines <= progress_dialog_lines) {
        result = parse_point_data(text, options, data);
        return true;
    }
    // Application-modal: no window changes the points while they are read.
    QProgressDialog dialog(Point_document::tr("Reading points..."), Point_document::tr("Cancel"), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("point file progress"));
    dialog.setWindowTitle(demo_title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setValue(0);
    result = parse_point_data(text, options, data, [&dialog](std::size_t done, std::size_t total) {
        dialog.setValue(int(double(done) / double(total) * 1000));
        QCoreApplication::processEvents();
        return !dialog.wasCanceled();
    });
    return !result.cancelled;
}

// The progress of the read of a file: a dialog that can cancel it, shown
// once the file turns out to hold more than progress_dialog_lines.
class File_progress {
public:
    explicit File_progress(QWidget* parent_) : parent(parent_) {}

    // What the reader is told to tell; false when the user cancelled.
    Point_file_read_progress told()
    {
        return [this](qint64 done, qint64 total, qint64 lines) { return tell(done, total, lines); };
    }

private:
    bool tell(qint64 done, qint64 total, qint64 lines)
    {
        if (!dialog) {
            if (lines <= progress_dialog_lines)
                return true;
            // Application-modal: no window changes the points while they are read.
            dialog = std::make_unique<QProgressDialog>(Point_document::tr("Reading points..."),
                                                       Point_document::tr("Cancel"), 0, 1000, parent);
            dialog->setObjectName(QStringLiteral("point file progress"));
            dialog->setWindowTitle(demo_title);
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setMinimumDuration(0);
        }
        dialog->setValue(int(double(done) / double(std::max<qint64>(total, 1)) * 1000));
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    }

    QWidget* parent;
    std::unique_ptr<QProgressDialog> dialog;
};

// Reads file block after block with options into data when it holds no
// error; a long file under a progress dialog. False with error when the
// file could not be read; result.cancelled when the user cancelled. A file
// given on the command line and read ahead with the reader's own options
// (chosen false) is taken as it was read, once that read ends, when it is
// still as it was then (head: its head as read now).
bool read_file_shown(QWidget* parent, const QString& file, const std::string& head,
                     const VELK::Point_file_options& options, bool chosen, bool keep_source, Point_data& data,
                     VELK::Point_file_result& result, QString& error)
{
    File_progress progress(parent);
    if (!chosen && take_early_read(file, head, keep_source, progress.told(), data, result))
        return true;
    return read_point_data(file, options, keep_source, data, result, error, progress.told());
}

// The form of a text as its head shows it, read with options.
VELK::Point_file_format head_format(const std::string& head, const VELK::Point_file_options& options = {})
{
    return VELK::read_rows(head, {}, options).format;
}

// What a column choice is remembered by: the header line, or for a file
// without one its number of fields (no header line holds a line end).
std::string columns_key(const VELK::Point_file_format& format)
{
    if (!format.header_line.empty())
        return format.header_line;
    return "\nfields " + std::to_string(format.fields);
}

// The import dialog, told why it is shown when that is not the header.
bool dialog_columns(QWidget* parent, const QString& name, const std::string& head, VELK::Point_file_options& options,
                    const QString& reason)
{
    Import_dialog dialog(name, head, options, parent);
    if (!reason.isEmpty())
        dialog.set_reason(reason);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.options();
    return true;
}

// Asks for the columns of a text whose head is head (name: its file, or
// "clipboard"), offering the choice remembered for its header; the choice
// made is remembered. False when the user cancelled.
bool ask_columns(QWidget* parent, const QString& name, const std::string& head, VELK::Point_file_options& options,
                 const QString& reason = {})
{
    const std::string key = columns_key(head_format(head));
    if (const std::optional<VELK::Point_file_options> kept = remembered_columns(key))
        options = *kept;
    const QString shown = QFileInfo(name).fileName().isEmpty() ? name : QFileInfo(name).fileName();
    const bool chosen = prompts().choose_columns ? prompts().choose_columns(parent, shown, head, options)
                                                 : dialog_columns(parent, shown, head, options, reason);
    if (chosen)
        remember_columns(key, options);
    return chosen;
}

// Why the import dialog is offered for a text that did not read with the
// columns it was read by: every row fails in the same fields (every), or
// some rows do not read while others do, which the dialog can skip. Empty
// when the dialog cannot help: a text that is not text, or has no rows.
QString why_choose_again(const QString& name, const VELK::Point_file_result& result, const QString& every)
{
    for (const VELK::Point_file_error& e : result.errors)
        if (e.field == 0 && e.message.rfind("NUL byte", 0) == 0)
            return {};
    if (!every.isEmpty())
        return every + QLatin1Char('.');
    if (result.rows == 0 || result.error_count >= result.rows || result.errors.empty())
        return {};
    const QString first = name + QLatin1Char(':') + QString::fromStdString(VELK::describe(result.errors.front()));
    if (result.error_count == 1)
        return Point_document::tr("1 row of %1 does not read: %2.").arg(result.rows).arg(first);
    return Point_document::tr("%1 rows of %2 do not read, the first: %3.")
        .arg(result.error_count)
        .arg(result.rows)
        .arg(first);
}

// How a load went for one text.
enum class Read_outcome { read, failed, cancelled };

// Reads one text (a file, or with bytes the clipboard's) into data with its
// columns chosen: at once when its header names x and y, else as the
// import dialog chooses; when every row fails in the same fields the dialog
// is offered once more. Errors and skipped rows go to the lists.
Read_outcome read_chosen(QWidget* parent, const QString& name, const QByteArray* bytes, bool keep_source,
                         Point_data& data, QStringList& errors, QStringList& full, QStringList& skipped,
                         QStringList& skipped_full)
{
    std::string head;
    QString error;
    if (bytes) {
        const std::size_t size = std::min<std::size_t>(std::size_t(bytes->size()), point_file_head_bytes);
        head.assign(bytes->constData(), size);
        head.resize(whole_lines(head, size < std::size_t(bytes->size())));
    } else if (!read_file_head(name, head, error)) {
        errors << error;
        full << error;
        return Read_outcome::failed;
    }
    VELK::Point_file_options options;
    bool asked = false;
    if (VELK::columns_need_choosing(head_format(head))) {
        if (!ask_columns(parent, name, head, options))
            return Read_outcome::cancelled;
        asked = true;
    }
    for (;;) {
        VELK::Point_file_result result;
        const bool keep = keep_source && keeps_source(head_format(head, options));
        if (bytes) {
            if (!read_text_shown(parent, std::string_view(bytes->constData(), std::size_t(bytes->size())), options,
                                 data, result))
                return Read_outcome::cancelled;
        } else if (!read_file_shown(parent, name, head, options, asked, keep, data, result, error)) {
            errors << error;
            full << error;
            return Read_outcome::failed;
        }
        if (result.cancelled)
            return Read_outcome::cancelled;
        const QString every = every_row_fails_line(name, result, Point_document::tr(" in the import dialog"));
        const QString why = result.ok() || asked ? QString() : why_choose_again(name, result, every);
        if (!why.isEmpty()) {
            // Every row fails in the same fields (the columns read are not
            // the ones meant), or some rows do not read: the dialog offers
            // the choice of the columns and skipping, once.
            asked = true;
            if (ask_columns(parent, name, head, options, why))
                continue;
        }
        if (!result.ok()) {
            if (!every.isEmpty())
                errors << every;
            errors << error_summary(name, result);
            full << error_lines(name, result);
            return Read_outcome::failed;
        }
        const QString skips = skipped_lines(name, result);
        if (!skips.isEmpty()) {
            skipped << skips.section(QLatin1Char('\n'), 0, 0);
            skipped_full << skips;
        }
        return Read_outcome::read;
    }
}

} // namespace

void set_document_prompts(Document_prompts p) { prompts() = std::move(p); }

// The document's folder may have been removed or unmounted since the file was used; then the last
// folder used stands in for it.
QString dialog_start_folder()
{
    const QString document = Point_document::instance().file();
    if (!document.isEmpty()) {
        const QFileInfo folder(QFileInfo(document).absolutePath());
        if (folder.isDir())
            return folder.absoluteFilePath();
    }
    return last_folder();
}

// Only the built-in dialog remembers the chosen folder; a file that comes from a prompt leaves the
// last folder unchanged.
QString choose_file(QWidget* parent, const QString& caption, const QString& filter, bool save)
{
    const QString folder = dialog_start_folder();
    if (prompts().choose_file_in)
        return prompts().choose_file_in(parent, caption, filter, save, folder);
    if (prompts().choose_file)
        return prompts().choose_file(parent, caption, filter, save);
    return dialog_file(parent, caption, filter, save, folder);
}

void show_error(QWidget* parent, const QString& title, const QString& text)
{
    if (prompts().show_error) {
        prompts().show_error(parent, title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void show_error(QWidget* parent, const QString& title, const QString& text, const QString& full_list)
{
    if (prompts().show_error_list) {
        prompts().show_error_list(parent, title, text, full_list);
        return;
    }
    if (prompts().show_error) {
        prompts().show_error(parent, title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("error list"));
    box.setDetailedText(full_list);
    QPushButton* copy = box.addButton(Point_document::tr("&Copy"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() == copy)
        QGuiApplication::clipboard()->setText(full_list);
}

void show_note(QWidget* parent, const QString& title, const QString& text, const QString& full_list)
{
    if (prompts().show_note) {
        prompts().show_note(parent, title, text, full_list);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("note list"));
    box.setDetailedText(full_list);
    box.exec();
}

Point_document& Point_document::instance()
{
    static Point_document* document = new Point_document; // lives as long as the process
    return *document;
}

Point_document::Point_document()
{
    // Every change of the points may change the modified state; the file
    // and the state the points are in follow the stack's index, which moves
    // once a step is done, undone or redone.
    connect(&Point_store_notifier::instance(), &Point_store_notifier::changed, this, &Point_document::changed);
    connect(&point_undo_stack(), &QUndoStack::indexChanged, this, &Point_document::changed);
}

QString Point_document::file() const { return point_edit::document_file(); }

bool Point_document::modified() const
{
    // Points left out of the fit are points to lose too.
    return point_edit::changed_since_saved() && all_points_count() != 0;
}

void Point_document::set_file(const QString& file)
{
    point_edit::saved_as(file);
    // Recording the file touches neither the store nor the undo stack's index, so neither
    // connection made in the constructor would fire; the titles rely on this signal.
    emit changed();
}

void Point_document::forget_file() { set_file({}); }

bool Point_document::load(QWidget* parent, const QStringList& files, bool add)
{
    const QString step = add ? tr("Add Points from File") : tr("Open Points");
    // Only one file opened is a file to save back to by its rows.
    const bool keep_source = !add && files.size() == 1;
    Point_data all;
    QStringList errors;
    QStringList full; // every error kept, for the dialog's Copy
    QStringList skipped, skipped_full;
    bool first = true;
    for (const QString& file : files) {
        Point_data data;
        const Read_outcome outcome =
            read_chosen(parent, file, nullptr, keep_source, data, errors, full, skipped, skipped_full);
        if (outcome == Read_outcome::cancelled) {
            all = Point_data();
            give_memory_back();
            return false; // cancelled: nothing changes, nothing to report
        }
        if (outcome != Read_outcome::read || !errors.isEmpty())
            continue;
        if (first)
            all = std::move(data);
        else
            append_point_data(all, std::move(data));
        first = false;
    }
    if (!errors.isEmpty()) {
        all = Point_data();
        give_memory_back();
        const QString text = tr("Nothing was read; the points are as they were.\n\n") + errors.join(QLatin1Char('\n'));
        show_error(parent, step, text, full.join(QLatin1Char('\n')));
        return false;
    }
    if (all.points.empty() && all.excluded.empty())
        return false;
    bool changed;
    if (add) {
        changed = point_edit::add_points(std::move(all), step);
    } else {
        // Several files together have no one file to be saved to.
        const QString file = files.size() == 1 ? QFileInfo(files.constFirst()).absoluteFilePath() : QString();
        changed = point_edit::replace_points(std::move(all), step, file);
    }
    if (!skipped.isEmpty())
        show_note(parent, step, tr("Rows that did not read were skipped.\n\n") + skipped.join(QLatin1Char('\n')),
                  skipped_full.join(QLatin1Char('\n')));
    return changed;
}

bool Point_document::paste(QWidget* parent)
{
    const QString step = tr("Paste Points");
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        show_error(parent, step, tr("The clipboard holds no text."));
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > max_point_file_bytes) {
        show_error(parent, step, tr("The clipboard's text is too large to be points."));
        return false;
    }
    Point_data data;
    QStringList errors, full, skipped, skipped_full;
    const Read_outcome outcome =
        read_chosen(parent, tr("clipboard"), &bytes, false, data, errors, full, skipped, skipped_full);
    if (outcome == Read_outcome::cancelled)
        return false;
    if (outcome == Read_outcome::failed) {
        show_error(parent, step,
                   tr("Nothing was pasted; the points are as they were.\n\n") + errors.join(QLatin1Char('\n')),
                   full.join(QLatin1Char('\n')));
        return false;
    }
    const bool changed = point_edit::add_points(std::move(data), step);
    if (!skipped.isEmpty())
        show_note(parent, step, tr("Rows that did not read were skipped.\n\n") + skipped.join(QLatin1Char('\n')),
                  skipped_full.join(QLatin1Char('\n')));
    return changed;
}

bool Point_document::save(QWidget* parent, const QString& file)
{
    const QString step = tr("Save Points");
    if (all_points_count() == 0) {
        show_error(parent, step, tr("There are no points to save."));
        return false;
    }
    const QString current = Point_document::file();
    const bool over_own = !current.isEmpty() && QFileInfo(file) == QFileInfo(current);
    const VELK::Point_file_layout layout = layout_for(file, current);
    const Row_save rows = plan_row_save(layout);
    // Over the file the points came from, nothing else it holds goes
    // without a question.
    if (over_own) {
        // The rows skipped when the file was read are not in the points.
        const std::size_t skipped = skipped_rows(file);
        QStringList parts;
        if (skipped > 0)
            parts << (skipped == 1 ? tr("the row that did not read")
                                   : tr("the %1 rows that did not read").arg(skipped));
        VELK::Point_file_format format;
        const bool known = point_file_format(file, format);
        if (rows.rows) {
            // Rows keep every column; the file's comment lines they do not.
            if (known && format.comments)
                parts << tr("the comment lines");
            parts << rows.left_out;
        } else if (known && !left_out_by_saving(format).isEmpty()) {
            parts << left_out_by_saving(format);
        }
        const QString left_out = parts.join(tr(" and "));
        if (!left_out.isEmpty()) {
            const Narrow_answer answer = prompts().ask_narrow ? prompts().ask_narrow(parent, file, left_out)
                                                              : dialog_narrow(parent, file, left_out);
            if (answer == Narrow_answer::cancel)
                return false;
            if (answer == Narrow_answer::save_as) {
                const QString other = choose_file(parent, tr("Save Points As"), tr(point_filter), true);
                if (other.isEmpty())
                    return false;
                return save(parent, other);
            }
        }
    }
    // The column choice remembered for the header the points were read by
    // is remembered for the header written too, which may have gained the
    // excluded column: opened again, the file is offered the same columns.
    std::string old_key;
    std::optional<VELK::Point_file_options> old_choice;
    std::string old_head;
    QString unread;
    if (rows.rows && !current.isEmpty() && read_file_head(current, old_head, unread)) {
        old_key = columns_key(head_format(old_head));
        old_choice = remembered_columns(old_key);
    }
    QString error;
    const bool saved = rows.rows ? save_point_rows(file, rows, error) : save_points(file, point_store, layout, error);
    if (!saved) {
        show_error(parent, step, tr("The points were not saved.\n\n") + error);
        return false;
    }
    if (rows.rows) {
        remember_written_form(file);
        std::string head;
        if (old_choice && read_file_head(file, head, unread)) {
            const VELK::Point_file_format format = head_format(head);
            const std::string key = columns_key(format);
            // The reader finds the new column by its name.
            if (key != old_key)
                remember_columns(key, *old_choice);
        }
    }
    set_file(QFileInfo(file).absoluteFilePath());
    return true;
}

bool Point_document::save_or_ask(QWidget* parent)
{
    if (file().isEmpty())
        return save_as(parent);
    return save(parent, file());
}

bool Point_document::save_as(QWidget* parent)
{
    const QString file = choose_file(parent, tr("Save Points As"), tr(point_filter), true);
    return !file.isEmpty() && save(parent, file);
}

// Callers may drop the points only on true.
bool Point_document::confirm_discard(QWidget* parent)
{
    if (!modified())
        return true;
    const Discard_answer answer = prompts().ask_discard ? prompts().ask_discard(parent) : dialog_discard(parent);
    switch (answer) {
    case Discard_answer::save:
        // Choosing to save is not enough: if the file dialog is cancelled or the write fails, this
        // gives false and the points are kept.
        return save_or_ask(parent);
    case Discard_answer::discard:
        return true;
    case Discard_answer::cancel:
        break;
    }
    return false;
}

QString point_file_filter() { return Point_document::tr(point_filter); }
