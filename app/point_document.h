#pragma once
// The point store as a document: the file it was last opened from or saved
// to, whether it changed since, and the steps that read files, the
// clipboard and dropped files into it and save it. Every change of the
// points goes through point_edit, so each is one step to undo.
//
// The questions and messages these steps show go through Document_prompts,
// which tests replace to answer without a person.
#include "pointfile/point_file.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QWidget;

enum class Discard_answer { save, discard, cancel };
// Before a save would leave out what the file holds besides the points.
enum class Narrow_answer { save, save_as, cancel };

struct Document_prompts {
    // A file to open (save false) or to save to (save true); empty when
    // the user cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter, bool save)> choose_file;
    // The same, told the folder the dialog starts in; used instead of
    // choose_file when set.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter, bool save,
                          const QString& folder)>
        choose_file_in;
    // Whether to save over file although the save leaves out what it
    // names ("the columns id, Name and weight"), or to save elsewhere.
    std::function<Narrow_answer(QWidget* parent, const QString& file, const QString& left_out)> ask_narrow;
    // Whether changed points should be saved before they are lost.
    std::function<Discard_answer(QWidget* parent)> ask_discard;
    // The columns to read from a file (name as the messages give it) whose
    // header does not name x and y: the import dialog, shown with head (the
    // file's first whole lines) and options (the choice offered: the one
    // remembered for the header, else the reader's defaults), which it
    // changes to the user's choice. False when the user cancelled.
    std::function<bool(QWidget* parent, const QString& name, const std::string& head,
                       VELK::Point_file_options& options)>
        choose_columns;
    // A note the user should read, with the full list it sums up (the rows
    // skipped while reading).
    std::function<void(QWidget* parent, const QString& title, const QString& text, const QString& full_list)> show_note;
    // An error the user must read.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> show_error;
    // The same with the full list of errors that text sums up, which the
    // user can copy; used instead of show_error when set.
    std::function<void(QWidget* parent, const QString& title, const QString& text, const QString& full_list)>
        show_error_list;
};

// Replaces the prompts; members left empty are the toolkit's dialogs.
void set_document_prompts(Document_prompts prompts);

// Asks for a file in a dialog that starts in the folder of the document's
// file, else in the last folder used.
QString choose_file(QWidget* parent, const QString& caption, const QString& filter, bool save);
// The folder the file dialogs start in.
QString dialog_start_folder();
void show_error(QWidget* parent, const QString& title, const QString& text);
// An error whose text sums up full_list: the dialog shows the list on
// request and copies it with its Copy button.
void show_error(QWidget* parent, const QString& title, const QString& text, const QString& full_list);

// A note whose text sums up full_list, which the dialog shows on request.
void show_note(QWidget* parent, const QString& title, const QString& text, const QString& full_list);

// The file dialogs' filter of point files.
QString point_file_filter();

// Above this many lines a file is read under a progress dialog that can
// cancel it.
constexpr qsizetype progress_dialog_lines = 100000;

// Process-wide: emits changed() when the document's file or its modified
// state may have changed, so the windows update their titles.
class Point_document : public QObject {
    Q_OBJECT
public:
    static Point_document& instance();

    // The file the points were last opened from or saved to; empty when
    // none. Undo and redo of "Open Points" and "New" bring back the file
    // that goes with the points they show.
    QString file() const;
    // Whether the points changed since they were last opened or saved (or
    // since the start), and there are points to lose.
    bool modified() const;

    // Reads the files, all or nothing: with add false their points replace
    // the store ("Open Points"), otherwise they are appended ("Add Points
    // from File"). Errors are shown and change nothing. A file whose header
    // does not name x and y (or that has none and more than two fields) is
    // read as the import dialog chooses, offering the choice last made for
    // the same header; cancelling it changes nothing. Rows skipped (as the
    // dialog may choose) are reported once the points are read. Returns
    // true when the store changed.
    bool load(QWidget* parent, const QStringList& files, bool add);
    // The clipboard's text, read as a point file and appended ("Paste
    // Points"), its columns chosen as a file's are.
    bool paste(QWidget* parent);
    // Writes the points to file; on failure shows the error and leaves
    // file as it was. Returns true when saved. The file gets the form of
    // the file the points were opened from (delimiter, decimal mark, line
    // ends, header); a name ending in .tsv gets tabs, one in .csv commas
    // unless semicolons. Points read from a file with other columns or the
    // optional ones are written back by its rows: its header and other
    // fields kept, rows unchanged since they were read as they stood, the
    // excluded points marked in its excluded column (added when it has
    // none). Saving over the document's own file when that holds what the
    // save cannot keep (comment lines; columns besides x and y when they
    // are not written by rows) asks first.
    bool save(QWidget* parent, const QString& file);
    // Save to the document's file, or ask for one.
    bool save_or_ask(QWidget* parent);
    // Asks for a file and saves to it.
    bool save_as(QWidget* parent);
    // Before points would be lost: true when they may go (saved, discarded,
    // or nothing to lose), false when the user cancelled.
    bool confirm_discard(QWidget* parent);
    // The points as they are belong to no file and count as unchanged.
    void forget_file();

signals:
    void changed();

private:
    Point_document();
    // The points as they are now are file's.
    void set_file(const QString& file);
};
