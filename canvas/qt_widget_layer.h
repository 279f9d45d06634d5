#pragma once
// A layer is a plug-in of the canvas: it draws part of the picture and may
// react to the mouse and the keyboard on the canvas. Tools are added to a
// canvas by attaching layers, not by deriving from it.
#include <QObject>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace VELK {

class Qt_widget;

class Qt_widget_layer : public QObject {
    Q_OBJECT
public:
    explicit Qt_widget_layer(QObject* parent = nullptr, const char* name = nullptr);
    ~Qt_widget_layer() override;

    bool event(QEvent* e) override;

    virtual void mousePressEvent(QMouseEvent*) {}
    virtual void mouseReleaseEvent(QMouseEvent*) {}
    virtual void wheelEvent(QWheelEvent*) {}
    virtual void mouseDoubleClickEvent(QMouseEvent*) {}
    virtual void mouseMoveEvent(QMouseEvent*) {}
    virtual void keyPressEvent(QKeyEvent*) {}
    virtual void keyReleaseEvent(QKeyEvent*) {}
    virtual void enterEvent(QEvent*) {}
    virtual void leaveEvent(QEvent*) {}

    bool is_active() const { return active; }
    bool does_eat_events() const { return eats_events; }
    void set_eats_events(bool eats) { eats_events = eats; }
    Qt_widget* canvas() const { return widget; }

    // Called only by the canvas's attach operations.
    void attach(Qt_widget* w);

public slots:
    virtual void draw() {}
    // A toggle button's state: 2 (on) activates, 0 (off) deactivates.
    void stateChanged(int state);
    bool activate();
    bool deactivate();

signals:
    void activated(Qt_widget_layer*);
    void deactivated(Qt_widget_layer*);

protected:
    friend class Qt_widget;

    virtual void activating() {}
    virtual void deactivating() {}

    bool eats_events = false;
    bool active = false;
    Qt_widget* widget = nullptr;
};

} // namespace VELK
