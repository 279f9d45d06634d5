#include "app/tools_menu.h"

#include "app/tools_toolbar.h"
#include "navigation/qt_widget_history.h"
#include "navigation/qt_widget_standard_toolbar.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

enum class Toolbar { standard, tools };
// Which entries one of them is on at a time: the navigation tools, the
// editing tools, or none (a switch of its own).
enum class Group { navigation, editing, none };

struct Tool_entry {
    const char* text;
    const char* button; // the object name of the button it clicks
    Toolbar toolbar;
    Group group;
    QKeyCombination key;
    bool separator_before;
};

// In the toolbars' order, from the left.
const Tool_entry tool_table[] = {
    {QT_TRANSLATE_NOOP("Tools_menu", "Deactivate &Standard Layer"), "nolayer", Toolbar::standard, Group::navigation,
     Qt::CTRL | Qt::Key_0, false},
    {QT_TRANSLATE_NOOP("Tools_menu", "Focus on &Region"), "focus on region", Toolbar::standard, Group::navigation,
     Qt::CTRL | Qt::Key_1, false},
    {QT_TRANSLATE_NOOP("Tools_menu", "&Focus on Point"), "focus", Toolbar::standard, Group::navigation,
     Qt::CTRL | Qt::Key_2, false},
    {QT_TRANSLATE_NOOP("Tools_menu", "&Pan Tool"), "handtool", Toolbar::standard, Group::navigation,
     Qt::CTRL | Qt::Key_3, false},
    {QT_TRANSLATE_NOOP("Tools_menu", "Mouse &Coordinates"), "mouse", Toolbar::standard, Group::none,
     Qt::CTRL | Qt::Key_4, true},
    {QT_TRANSLATE_NOOP("Tools_menu", "&Deactivate Layer"), "deactivate layer", Toolbar::tools, Group::editing,
     Qt::ALT | Qt::Key_0, true},
    {QT_TRANSLATE_NOOP("Tools_menu", "&Input Point"), "pointtool", Toolbar::tools, Group::editing, Qt::ALT | Qt::Key_1,
     false},
    {QT_TRANSLATE_NOOP("Tools_menu", "&Move Point"), "movetool", Toolbar::tools, Group::editing, Qt::ALT | Qt::Key_2,
     false},
    {QT_TRANSLATE_NOOP("Tools_menu", "D&elete Point"), "deletetool", Toolbar::tools, Group::editing,
     Qt::ALT | Qt::Key_3, false},
    {QT_TRANSLATE_NOOP("Tools_menu", "E&xclude Points"), "excludetool", Toolbar::tools, Group::editing,
     Qt::ALT | Qt::Key_4, false},
    {QT_TRANSLATE_NOOP("Tools_menu", "I&nclude Points"), "includetool", Toolbar::tools, Group::editing,
     Qt::ALT | Qt::Key_5, false},
};

// The navigation toolbar's buttons that move the view, as View's entries.
struct View_entry {
    const char* text;
    const char* button;
    QKeyCombination key;
    // Where it goes: before View All, or after it.
    bool before_view_all;
};

const View_entry view_table[] = {
    // The keys the canvas takes for zooming: the entries take them first
    // (a shortcut goes before the key press), so one press zooms once,
    // and they work wherever the focus is but in a field that types them.
    {QT_TRANSLATE_NOOP("Tools_menu", "Zoom &In"), "Zoom in", Qt::Key_Plus, true},
    {QT_TRANSLATE_NOOP("Tools_menu", "Zoom O&ut"), "Zoom out", Qt::Key_Minus, true},
    // As in the help window's Go menu.
    {QT_TRANSLATE_NOOP("Tools_menu", "History &Back"), "History Back", Qt::CTRL | Qt::Key_Left, false},
    {QT_TRANSLATE_NOOP("Tools_menu", "History For&ward"), "History Forward", Qt::CTRL | Qt::Key_Right, false},
};

// The menu holding the entry of this object name, and the entry.
std::pair<QMenu*, QAction*> find_entry(QMainWindow& window, const QString& name)
{
    for (QAction* title : window.menuBar()->actions())
        if (QMenu* m = title->menu())
            for (QAction* a : m->actions())
                if (a->objectName() == name)
                    return {m, a};
    return {nullptr, nullptr};
}

} // namespace

Tools_menu::Tools_menu(QMainWindow& window, VELK::Qt_widget_standard_toolbar& standard, Tools_toolbar& tools)
    : QMenu(tr("&Tools"), &window)
{
    setObjectName(QStringLiteral("tools menu"));
    auto* navigation = new QActionGroup(this);
    auto* editing = new QActionGroup(this);
    for (const Tool_entry& e : tool_table) {
        QToolBar* bar = e.toolbar == Toolbar::standard ? static_cast<QToolBar*>(&standard) : &tools;
        QToolButton* button = bar->findChild<QToolButton*>(QString::fromLatin1(e.button));
        if (!button)
            continue;
        if (e.separator_before)
            addSeparator();
        QAction* a = addAction(QCoreApplication::translate("Tools_menu", e.text));
        a->setObjectName(QStringLiteral("tool ") + QString::fromLatin1(e.button));
        a->setShortcut(QKeySequence(e.key));
        a->setCheckable(true);
        a->setChecked(button->isChecked());
        if (e.group != Group::none)
            (e.group == Group::navigation ? navigation : editing)->addAction(a);
        // The button decides, as a click on it does: the active navigation
        // tool's goes off, an editing tool's stays on. The entries then
        // show what the buttons show.
        connect(a, &QAction::triggered, this, [this, button] {
            button->click();
            show_button_states();
        });
        connect(button, &QToolButton::toggled, a, &QAction::setChecked);
        tools_entries.emplace_back(a, button);
    }
    // Before Help, the last menu.
    const QList<QAction*> titles = window.menuBar()->actions();
    if (titles.isEmpty())
        window.menuBar()->addMenu(this);
    else
        window.menuBar()->insertMenu(titles.back(), this);
    add_view_entries(window, standard);
}

void Tools_menu::add_view_entries(QMainWindow& window, VELK::Qt_widget_standard_toolbar& standard)
{
    const auto [view, view_all] = find_entry(window, QStringLiteral("view_all"));
    if (!view)
        return;
    const QList<QAction*> entries = view->actions();
    const qsizetype at = entries.indexOf(view_all);
    QAction* after_view_all = at + 1 < entries.size() ? entries[at + 1] : nullptr;
    bool separated = false;
    for (const View_entry& e : view_table) {
        QToolButton* button = standard.findChild<QToolButton*>(QString::fromLatin1(e.button));
        if (!button)
            continue;
        auto* a = new QAction(QCoreApplication::translate("Tools_menu", e.text), view);
        a->setObjectName(QStringLiteral("view ") + QString::fromLatin1(e.button));
        a->setShortcut(QKeySequence(e.key));
        a->setEnabled(button->isEnabled());
        if (e.before_view_all) {
            view->insertAction(view_all, a);
        } else {
            if (!separated)
                view->insertSeparator(after_view_all);
            separated = true;
            view->insertAction(after_view_all, a);
        }
        connect(a, &QAction::triggered, button, &QToolButton::click);
        views_entries.emplace_back(a, button);
    }
    // Back and Forward are enabled while there is a view to go to.
    VELK::Qt_widget_history* history = standard.history();
    for (const auto& [a, button] : views_entries) {
        if (button->objectName() == QLatin1String("History Back"))
            connect(history, &VELK::Qt_widget_history::backwardAvaillable, a, &QAction::setEnabled);
        else if (button->objectName() == QLatin1String("History Forward"))
            connect(history, &VELK::Qt_widget_history::forwardAvaillable, a, &QAction::setEnabled);
    }
}

QAction* Tools_menu::entry_for(const QString& button_name) const
{
    for (const auto* list : {&tools_entries, &views_entries})
        for (const auto& [a, button] : *list)
            if (button->objectName() == button_name)
                return a;
    return nullptr;
}

void Tools_menu::show_button_states()
{
    // The one that is on first: in an exclusive group, checking it takes
    // the mark from the others.
    for (const auto& [a, button] : tools_entries)
        if (button->isChecked())
            a->setChecked(true);
    for (const auto& [a, button] : tools_entries)
        if (!button->isChecked())
            a->setChecked(false);
}
