#pragma once
// The import dialog: the first rows of a point file as a table, the
// delimiter, decimal mark and header line as the reader finds them (each
// can be changed, and the table follows at once), the columns read as x and
// y and the optional columns (weight, sx, sy, excluded), and whether rows
// that do not read are skipped. What it gives is the reader's options.
#include "pointfile/point_file.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QTableWidget;

class Import_dialog : public QDialog {
    Q_OBJECT
public:
    // head: the start of the file (whole lines); name: the file's name for
    // the title; initial: the choice offered (a remembered one, or the
    // reader's defaults).
    Import_dialog(const QString& name, std::string head, const VELK::Point_file_options& initial,
                  QWidget* parent = nullptr);

    // Says above the choices why the dialog is shown ("every row fails in
    // field 2 ('x')").
    void set_reason(const QString& text);

    // The options the choices give: the columns by field number, the
    // delimiter, decimal mark and header as detected unless changed.
    VELK::Point_file_options options() const;

    // The columns offered: "none" (optional columns only), then one entry
    // per field, "2: time".
    QComboBox* column_box(const char* role) const;
    QComboBox* delimiter_box() const { return delimiter; }
    QComboBox* decimal_box() const { return decimal; }
    QCheckBox* header_box() const { return header; }
    QCheckBox* skip_box() const { return skip; }
    QTableWidget* preview_table() const { return table; }

    // The roles a column can be chosen for, in the dialog's order: x, y,
    // weight, sx, sy, excluded.
    static constexpr int role_count = 6;

private slots:
    // A choice of the file's form changed: the table and the column lists
    // follow.
    void form_changed();
    // A column's role changed: the table's headings follow, and OK is
    // offered while x and y are two columns.
    void show_roles();

private:
    void fill_columns(const VELK::Point_file_preview& preview);
    void fill_table(const VELK::Point_file_preview& preview);
    // The options of the file's form alone (delimiter, decimal mark, header).
    VELK::Point_file_options form_options() const;

    std::string head;
    VELK::Point_file_options initial;
    bool first_fill = true; // the column lists still offer initial's choice
    QComboBox* delimiter = nullptr;
    QComboBox* decimal = nullptr;
    QCheckBox* header = nullptr;
    QComboBox* columns[role_count] = {};
    QCheckBox* skip = nullptr;
    QTableWidget* table = nullptr;
    QLabel* reason = nullptr;
    QDialogButtonBox* buttons = nullptr;
    // Whether the user changed the delimiter, decimal mark or header: until
    // then the reader detects them for the whole file as it does without
    // the dialog.
    bool delimiter_chosen = false, decimal_chosen = false, header_chosen = false;
    bool filling = false; // the widgets are being set from the preview, not by the user
};
