#include "app/my_window.h"
#include "app/point_store.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MyWindow window(500, 500);
    show_as_first_window(window);
    change_count = -1;
    return app.exec();
}
