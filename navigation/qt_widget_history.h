#pragma once
// The view history of one canvas: the world windows it has shown, oldest
// first, with the one on show marked, so the user can step back and forward
// through them the way a browser steps through visited pages.
#include <QObject>

#include <list>

namespace VELK {

class Qt_widget;

// One saved view: the canvas's visible world range when it was saved.
class History_atom {
public:
    History_atom() = default;
    History_atom(double x_min_, double x_max_, double y_min_, double y_max_)
        : x_min(x_min_), x_max(x_max_), y_min(y_min_), y_max(y_max_)
    {
    }
    virtual ~History_atom() = default;

    double x_min = 0;
    double x_max = 0;
    double y_min = 0;
    double y_max = 0;
};

class Qt_widget_history : public QObject {
    Q_OBJECT
public:
    // A child of the canvas; listens to the canvas's range and history signals.
    explicit Qt_widget_history(Qt_widget* canvas, const char* name = nullptr);
    ~Qt_widget_history() override;

    const std::list<History_atom>& atoms() const { return history_list; }
    // Index of the view on show, counted from the oldest; -1 when empty.
    int current_index() const;
    // The view on show takes the place of the one before it, which goes:
    // the steps of one wheel burst are one view. Nothing happens unless the
    // view on show is the newest and has one before it.
    void merge_with_previous();

public slots:
    void backward();
    void forward();
    void save();
    void clear();

signals:
    void backwardAvaillable(bool);
    void forwardAvaillable(bool);

private:
    void restore();

    std::list<History_atom> history_list;
    std::list<History_atom>::iterator current_position = history_list.end();
    Qt_widget* canvas;
};

} // namespace VELK
