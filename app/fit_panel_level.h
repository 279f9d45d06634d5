#pragma once
// The level of the fit's test and intervals, alpha, shared by every window:
// the fit panel's choice sets it, every window's status bar and panel read
// it, and it is kept for the next run.
#include <QObject>

class Fit_level : public QObject {
    Q_OBJECT
public:
    // The one level of the program, read from the settings on first use.
    static Fit_level& instance();

    double alpha() const { return current; }
    // Sets and keeps alpha, one of the offered levels (fit_alphas in
    // app/settings.h); any other value changes nothing.
    void set_alpha(double alpha);
    // Reads the kept level again, as at the start (for the tests).
    void reload();

signals:
    void changed(double alpha);

private:
    Fit_level();
    double current;
};
