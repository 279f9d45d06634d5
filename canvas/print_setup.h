#pragma once
// The print set-up step that the canvas and the help window run before they
// print. By default it is the toolkit's print dialog; tests replace it to
// accept (printing to a PDF file) or cancel without a person.
#include <functional>

class QPrinter;
class QWidget;

namespace VELK {

// Returns true when the user accepted the set-up and printing should go on.
using Print_setup = std::function<bool(QPrinter& printer, QWidget* parent)>;

// Replaces the set-up step; an empty function restores the dialog.
void set_print_setup(Print_setup setup);

// Runs the current set-up step for printer.
bool run_print_setup(QPrinter& printer, QWidget* parent);

} // namespace VELK
