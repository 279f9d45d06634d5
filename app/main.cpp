#include "app/icons.h"
#include "app/my_window.h"
#include "app/point_store.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>

namespace {

// Closing the first window ends the program, even while windows opened
// with "New Window" are still on the screen.
class Quit_on_close : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            QCoreApplication::quit();
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyWindow window(500, 500);
    Quit_on_close quit_on_close;
    window.installEventFilter(&quit_on_close);
    window.setWindowTitle(demo_title);
    window.setMouseTracking(true);
    window.setWindowIcon(QPixmap(app_icon));
    window.show();
    change_count = -1;
    return app.exec();
}
