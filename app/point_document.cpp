/*
 * Moves points between files or the clipboard and the point store, and tells whether the store
 * still matches its file. Reading gathers points into a local list first, and only a list read
 * without error goes to point_edit, as one step to undo. Saving writes the store out and then
 * records the file together with the present undo state. Both records live in point_edit's history
 * rather than in this object, so undo and redo can bring them back; this object only passes the
 * changes on as its own signal. Each question or message tries a replaceable prompt first and
 * falls back to a Qt dialog.
 */
#include "app/point_document.h"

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
#include <utility>

namespace {

// Holds the prompts in a static local, built on first use, so they can be set or read at any
// moment without depending on the order in which statics are initialised.
Document_prompts& prompts()
{
    static Document_prompts p;
    return p;
}

// The order matters: dialog_file takes the first pattern's extension as the default for a name
// typed without one.
const QString point_filter = QStringLiteral("Point files (*.csv *.tsv *.txt *.dat);;All files (*)");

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
                    QStringLiteral("Saving over %1 would leave out %2: only the points' x and y are saved.")
                        .arg(QFileInfo(file).fileName(), left_out),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("Save the points to another file to keep this one as it is."));
    QPushButton* save_as = box.addButton(QStringLiteral("Save &As..."), QMessageBox::AcceptRole);
    QPushButton* save = box.addButton(QStringLiteral("&Save Anyway"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // Enter picks the answer that keeps the file as it is; overwriting takes a deliberate click or
    // key.
    box.setDefaultButton(save_as);
    box.exec();
    if (box.clickedButton() == save_as)
        return Narrow_answer::save_as;
    if (box.clickedButton() == save)
        return Narrow_answer::save;
    // Reached by Cancel and also by Escape or closing the box, so leaving the question without an
    // answer never saves.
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
                    QStringLiteral("The points have changed since they were last saved."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(QStringLiteral("Do you want to save them?"));
    box.setDefaultButton(QMessageBox::Save);
    // Each answer has a key of its own (Alt+S, Alt+D, Alt+C), whatever
    // texts the platform gives the standard buttons.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    switch (box.exec()) {
    case QMessageBox::Save:
        return Discard_answer::save;
    case QMessageBox::Discard:
        return Discard_answer::discard;
    // Escape and closing the box count as Cancel, so the points stay.
    default:
        return Discard_answer::cancel;
    }
}

// Reads bytes, appending their points to points when they hold no error;
// a long file under a progress dialog. False when the user cancelled.
bool read_points_shown(QWidget* parent, const QByteArray& bytes, std::list<Point>& points,
                       VELK::Point_file_result& result)
{
    // Counting line ends is cheap next to parsing and decides beforehand whether a dialog is
    // needed: 100000 of them still parse without one, 100001 bring it up.
    const qsizetype lines = std::count(bytes.begin(), bytes.end(), '\n');
    if (lines <= progress_dialog_lines) {
        result = parse_points(bytes, points);
        return true;
    }
    // Application-modal: no window changes the points while they are read.
    QProgressDialog dialog(QStringLiteral("Reading points..."), QStringLiteral("Cancel"), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("point file progress"));
    dialog.setWindowTitle(demo_title);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Without this the dialog would wait for Qt's default delay before it appears.
    dialog.setMinimumDuration(0);
    dialog.setValue(0);
    // The callback reports progress in thousandths, so 250000 done of 1000000 sets 250, and
    // returns false to make the parser stop.
    result = parse_points(bytes, points, [&dialog](std::size_t done, std::size_t total) {
        dialog.setValue(int(double(done) / double(total) * 1000));
        // The parse runs in the GUI thread, so a click on Cancel is delivered only when events are
        // processed here.
        QCoreApplication::processEvents();
        return !dialog.wasCanceled();
    });
    return !result.cancelled;
}

// Reads file block after block, appending its points to points when it
// holds no error; a long file under a progress dialog. False with error
// when the file could not be read; result.cancelled when the user
// cancelled.
bool read_file_shown(QWidget* parent, const QString& file, std::list<Point>& points, VELK::Point_file_result& result,
                     QString& error)
{
    // Declared outside the callback so that one dialog lasts through all of its calls. It is made
    // in the first call whose line count passes the limit, since the count is not known before
    // reading starts; a short file never creates it.
    std::unique_ptr<QProgressDialog> dialog;
    return read_point_file(file, points, result, error, [&](qint64 done, qint64 total, qint64 lines) {
        if (!dialog) {
            if (lines <= progress_dialog_lines)
                return true;
            // Application-modal: no window changes the points while they are read.
            dialog = std::make_unique<QProgressDialog>(QStringLiteral("Reading points..."), QStringLiteral("Cancel"), 0,
                                                       1000, parent);
            dialog->setObjectName(QStringLiteral("point file progress"));
            dialog->setWindowTitle(demo_title);
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setMinimumDuration(0);
        }
        // The lower bound of 1 keeps an empty file, or a total of zero, from dividing by zero.
        dialog->setValue(int(double(done) / double(std::max<qint64>(total, 1)) * 1000));
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    });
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

// Prompts that set only the plain show_error still get the message, without the full list. The two
// are tried in this order so that the richer one wins when both are set.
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
    QPushButton* copy = box.addButton(QStringLiteral("&Copy"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // Every button closes a message box, Copy included, so the list is copied after the dialog has
    // gone.
    if (box.clickedButton() == copy)
        QGuiApplication::clipboard()->setText(full_list);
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

// Compares state numbers, not points. If the save was made in state 5 and a move leads to state 6,
// undoing it returns to 5 and the points count as unchanged; moving the point back by hand gives
// state 7, which counts as changed. An empty store has nothing to lose and is never modified.
bool Point_document::modified() const { return point_edit::changed_since_saved() && !point_store.empty(); }

void Point_document::set_file(const QString& file)
{
    point_edit::saved_as(file);
    // Recording the file touches neither the store nor the undo stack's index, so neither
    // connection made in the constructor would fire; the titles rely on this signal.
    emit changed();
}

void Point_document::forget_file() { set_file({}); }

// All the files append to one list, and the store is touched only at the end. A file that fails
// does not stop the loop, so the user sees the errors of all files in one message.
bool Point_document::load(QWidget* parent, const QStringList& files, bool add)
{
    const QString step = add ? QStringLiteral("Add Points from File") : QStringLiteral("Open Points");
    std::list<Point> points;
    QStringList errors;
    QStringList full; // every error kept, for the dialog's Copy
    for (const QString& file : files) {
        QString error;
        VELK::Point_file_result result;
        if (!read_file_shown(parent, file, points, result, error)) {
            errors << error;
            full << error;
            continue;
        }
        // Cancelling one file drops the whole batch, including points from files already read and
        // errors gathered so far.
        if (result.cancelled) {
            points.clear();
            give_memory_back();
            return false; // cancelled: nothing changes, nothing to report
        }
        if (!result.ok()) {
            errors << error_summary(file, result);
            full << error_lines(file, result);
        }
    }
    if (!errors.isEmpty()) {
        points.clear();
        give_memory_back();
        const QString text =
            QStringLiteral("Nothing was read; the points are as they were.\n\n") + errors.join(QLatin1Char('\n'));
        show_error(parent, step, text, full.join(QLatin1Char('\n')));
        return false;
    }
    // Files without errors but without points are no step either: opening them does not empty the
    // store.
    if (points.empty())
        return false;
    // For several files the step carries an empty file name rather than none at all, which
    // detaches the document from its earlier file; the next Save then asks for a name.
    if (add)
        return point_edit::add_points(std::move(points), step);
    // Several files together have no one file to be saved to.
    return point_edit::replace_points(std::move(points), step,
                                      files.size() == 1 ? QFileInfo(files.constFirst()).absoluteFilePath() : QString());
}

bool Point_document::paste(QWidget* parent)
{
    const QString step = QStringLiteral("Paste Points");
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        show_error(parent, step, QStringLiteral("The clipboard holds no text."));
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // The limit applies to the UTF-8 form, which is what gets parsed, and is checked before any
    // parsing starts.
    if (bytes.size() > max_point_file_bytes) {
        show_error(parent, step, QStringLiteral("The clipboard's text is too large to be points."));
        return false;
    }
    std::list<Point> points;
    VELK::Point_file_result result;
    if (!read_points_shown(parent, bytes, points, result))
        return false;
    if (!result.ok()) {
        show_error(parent, step,
                   QStringLiteral("Nothing was pasted; the points are as they were.\n\n")
                       + error_summary(QStringLiteral("clipboard"), result),
                   error_lines(QStringLiteral("clipboard"), result));
        return false;
    }
    // Text that yields no points gives an empty list, for which add_points returns false and
    // pushes no step.
    return point_edit::add_points(std::move(points), step);
}

bool Point_document::save(QWidget* parent, const QString& file)
{
    const QString step = QStringLiteral("Save Points");
    if (point_store.empty()) {
        show_error(parent, step, QStringLiteral("There are no points to save."));
        return false;
    }
    // Over the file the points came from, nothing else it holds goes
    // without a question.
    const QString current = Point_document::file();
    // Compared as QFileInfo rather than as strings, so that a relative and an absolute path to one
    // existing file match.
    if (!current.isEmpty() && QFileInfo(file) == QFileInfo(current)) {
        VELK::Point_file_format format;
        const QString left_out = point_file_format(file, format) ? left_out_by_saving(format) : QString();
        if (!left_out.isEmpty()) {
            const Narrow_answer answer = prompts().ask_narrow ? prompts().ask_narrow(parent, file, left_out)
                                                              : dialog_narrow(parent, file, left_out);
            if (answer == Narrow_answer::cancel)
                return false;
            if (answer == Narrow_answer::save_as) {
                const QString other = choose_file(parent, QStringLiteral("Save Points As"), point_filter, true);
                if (other.isEmpty())
                    return false;
                // Starts over with the new name, so every check runs again: choosing the
                // document's own file once more brings the same question back.
                return save(parent, other);
            }
        }
    }
    QString error;
    // The layout argument is worked out before save_points runs, while the document's file still
    // has its old contents to take the form from. On failure the function returns before set_file,
    // so the document keeps its file and its modified state.
    if (!save_points(file, point_store, layout_for(file, current), error)) {
        show_error(parent, step, QStringLiteral("The points were not saved.\n\n") + error);
        return false;
    }
    // Kept as an absolute path, so that a later change of the working directory does not make it
    // point elsewhere.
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
    const QString file = choose_file(parent, QStringLiteral("Save Points As"), point_filter, true);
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

QString point_file_filter() { return point_filter; }
