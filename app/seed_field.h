#pragma once
// A seed the user can read and type, for the dialogs whose draws it starts
// (Generate points..., Bootstrap...): the field with the seed, a "New"
// button for a fresh one, and the message shown while the text is no seed.
#include <QString>

#include <cstdint>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The seed text as the user typed it, a whole number from 0 to 2^64 − 1 in
// decimal digits (spaces around it allowed); none for anything else.
std::optional<std::uint64_t> parse_seed(const QString& text);

struct Seed_field {
    // The field holds start; tool_tip says what the seed makes again. While
    // its text is no seed, the message shows and ok (when given) is off.
    // The widgets belong to parent; the dialog reads the seed with
    // parse_seed(edit->text()).
    Seed_field(QWidget* parent, std::uint64_t start, const QString& tool_tip, QPushButton* ok);

    QLineEdit* edit = nullptr;
    // The field and its "New" button, for a form's row.
    QHBoxLayout* row = nullptr;
    // The message, for a row of its own below.
    QLabel* error = nullptr;
};
