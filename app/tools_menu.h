#pragma once
// The Tools menu: every tool of both toolbars within reach of the keyboard.
// Its entries are the navigation toolbar's tools (none, the zoom rectangle,
// focus on a point, the pan tool) and its "Mouse Coordinates" switch, then
// the tools toolbar's editing tools, each checked while its button is on.
// Choosing an entry clicks its button, so the menu does what the toolbar
// does, and the buttons' states come back to the entries whichever way they
// changed. Ctrl and a digit choose the navigation toolbar's buttons from
// the left (Ctrl+0 none), Alt and a digit the tools toolbar's (Alt+0
// "Deactivate Layer").
//
// The same object adds the view's moves to the View menu: Zoom In (+) and
// Zoom Out (-) before View All, History Back and Forward after it, each
// clicking its toolbar button and enabled while the button is.
#include <QMenu>

#include <utility>
#include <vector>

class QMainWindow;
class QToolButton;
class Tools_toolbar;

namespace VELK {
class Qt_widget_standard_toolbar;
}

class Tools_menu : public QMenu {
    Q_OBJECT
public:
    // Builds the menu into window's menu bar before its last menu (Help)
    // and the view's entries into the menu that holds the entry named
    // "view_all"; the toolbars are window's own.
    Tools_menu(QMainWindow& window, VELK::Qt_widget_standard_toolbar& standard, Tools_toolbar& tools);

    // The entries with the toolbar button each one clicks, the Tools menu's
    // in their order, then the View menu's.
    const std::vector<std::pair<QAction*, QToolButton*>>& tool_entries() const { return tools_entries; }
    const std::vector<std::pair<QAction*, QToolButton*>>& view_entries() const { return views_entries; }
    // The entry that clicks the button of this object name, or null.
    QAction* entry_for(const QString& button_name) const;

private:
    void add_view_entries(QMainWindow& window, VELK::Qt_widget_standard_toolbar& standard);
    // Every entry's check mark as its button is.
    void show_button_states();

    std::vector<std::pair<QAction*, QToolButton*>> tools_entries;
    std::vector<std::pair<QAction*, QToolButton*>> views_entries;
};
