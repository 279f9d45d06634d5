#pragma once
// Which model the red line is fitted by: one choice for every window,
// kept in the settings from one run to the next, with a notifier that
// every window's menu, panel and canvas listen to.
//
// What is read back from the settings is checked: a model name the
// program does not know, a lambda that is not a positive finite number
// or a seed that is not a whole number counts as absent (orthogonal,
// lambda 1, seed 1).
#include "kernel/fit_model.h"

#include <QObject>
#include <QString>

#include <cstdint>

struct Model_choice {
    VELK::Fit_model model = VELK::Fit_model::orthogonal;
    double lambda = 1;      // deming: var(error in y) / var(error in x), > 0
    std::uint64_t seed = 1; // robust: the seed of its random choices

    bool operator==(const Model_choice& o) const { return model == o.model && lambda == o.lambda && seed == o.seed; }
    bool operator!=(const Model_choice& o) const { return !(*this == o); }
    // The kernel's options for this choice.
    VELK::Model_options options() const;
};

// Whether lambda can be Deming's ratio of error variances: a finite number
// above 0 and not below the smallest normal double, which the fit refuses.
bool sound_lambda(double lambda);

// The model of the red line, shared by every window: the one last set, or
// what the settings kept when none was set in this run.
Model_choice current_model_choice();
// Keeps c (for this run and the next) and emits model_choice_notifier()->changed(),
// when it differs from the current choice. A lambda that is not a positive
// finite number is not taken: the current lambda stays.
void set_model_choice(const Model_choice& c);
// What the settings keep, checked field by field (a bad field counts as absent).
Model_choice kept_model_choice();
// Forgets the choice of this run: the next current_model_choice() reads the
// settings again (for the tests, after they changed the settings).
void forget_model_choice();

class Model_choice_notifier : public QObject {
    Q_OBJECT
signals:
    void changed();
};
Model_choice_notifier* model_choice_notifier();

// The model's name for people, translated: "Orthogonal", "Deming",
// "Scale-free (SMA)", "York", "Ordinary y on x", "Ordinary x on y",
// "Robust orthogonal".
QString model_title(VELK::Fit_model m);
// The legend text of the red line: "Orthogonal fit", "Deming fit (λ = 2)", ...
QString model_line_legend(const Model_choice& c);

// Every model, in the order the menu and the panel's box offer them.
inline constexpr VELK::Fit_model all_fit_models[] = {
    VELK::Fit_model::orthogonal, VELK::Fit_model::deming, VELK::Fit_model::sma,    VELK::Fit_model::york,
    VELK::Fit_model::ols_yx,     VELK::Fit_model::ols_xy, VELK::Fit_model::robust,
};

// The settings' keys: the model's command-line name, lambda as a number
// in the C locale, the seed as a whole number.
extern const char* const fit_model_key;
extern const char* const fit_lambda_key;
extern const char* const fit_seed_key;
