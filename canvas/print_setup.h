#pragma once
// The print set-up step that the canvas and the help window run before they
// print. By default it is the toolkit's print dialog; tests replace it to
// accept (printing to a PDF file) or cancel without a person. The same goes
// for the message that tells the user a print failed.
#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace VELK {

// Returns true when the user accepted the set-up and printing should go on.
using Print_setup = std::function<bool(QPrinter& printer, QWidget* parent)>;

// Replaces the set-up step; an empty function restores the dialog.
void set_print_setup(Print_setup setup);

// Runs the current set-up step for printer.
bool run_print_setup(QPrinter& printer, QWidget* parent);

// Tells the user that printing failed; message reads "Printing failed: ...".
using Print_failure_report = std::function<void(QWidget* parent, const QString& message)>;

// Replaces the report; an empty function restores the message box.
void set_print_failure_report(Print_failure_report report);

// Shows message through the current report.
void report_print_failure(QWidget* parent, const QString& message);

// Prints with paint, which draws on a painter open on printer, and checks
// the outcome. An output file that exists and is not a regular file (a
// FIFO, a device, a folder) is refused before anything opens it. The
// printout goes to a temporary file beside the output file and replaces it
// only once it is complete, so a failed print leaves what was there.
// Returns an empty text when the printout is complete; otherwise
// "Printing failed: ..." naming the file and why, the system's own cause
// where there is one ("No space left on device", "File too large"), for
// report_print_failure (paint has then not run, or its output is gone).
QString print_checked(QPrinter& printer, const std::function<void(QPainter&)>& paint);

} // namespace VELK
