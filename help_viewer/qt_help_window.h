#pragma once
// A small HTML help browser: a rich-text view with a File and a Go menu, a
// toolbar with Backward, Forward, Home and an editable document path, the
// target of the link under the mouse in the status bar, and printing of the
// current document with page numbers.
#include <QMainWindow>

class QAction;
class QComboBox;
class QString;
class QTextBrowser;
class QUrl;

namespace VELK {

class Qt_help_window : public QMainWindow {
    Q_OBJECT
public:
    // home is the document shown first (none when empty); path is the
    // directory in which relative document names are looked up. The window
    // deletes itself when it is closed.
    Qt_help_window(const QString& home, const QString& path, QWidget* parent, const char* name);

public slots:
    // Prints the current document, one inch of margin all round, with the
    // page number under the bottom right corner of each page.
    void print();

private slots:
    void setBackwardAvailable(bool b);
    void setForwardAvailable(bool b);
    // Shows the document named in the path box.
    void pathSelected(const QString& path);

private:
    void build_menus();
    void build_toolbar(const QString& home);
    void follow_link(const QUrl& url);

    QTextBrowser* browser = nullptr;
    QComboBox* path_combo = nullptr;
    QAction* backward_action = nullptr;
    QAction* forward_action = nullptr;
};

} // namespace VELK
