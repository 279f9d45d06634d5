#include "canvas/print_setup.h"

#include <QPrintDialog>
#include <QPrinter>

namespace VELK {

namespace {
Print_setup& current_setup()
{
    static Print_setup setup;
    return setup;
}
} // namespace

void set_print_setup(Print_setup setup) { current_setup() = std::move(setup); }

bool run_print_setup(QPrinter& printer, QWidget* parent)
{
    if (current_setup())
        return current_setup()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace VELK
