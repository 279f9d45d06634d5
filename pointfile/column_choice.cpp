// Which columns of a text are read: as the options choose them, by header
// name or field number, or as the header names them.
#include "pointfile/line_reader.h"
#include "pointfile/number_text.h"

#include <algorithm>
#include <cctype>

namespace VELK {

Column_choice column_choice(std::string_view text)
{
    Column_choice choice;
    // Field numbers are short: more digits name a column.
    const bool number = !text.empty() && text.size() <= 9
                        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number && std::stoul(std::string(text)) != 0)
        choice.number = std::stoul(std::string(text));
    else
        choice.name = std::string(text);
    return choice;
}

namespace internal {

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
           });
}

// The header's names as a message lists them: at most a few, each short.
std::string listed(const std::vector<std::string>& names)
{
    constexpr std::size_t most = 12;
    std::string out = "(";
    for (std::size_t i = 0; i < names.size() && i < most; ++i) {
        if (i != 0)
            out += ", ";
        out += point_text::printable(names[i].data(), names[i].data() + names[i].size());
    }
    if (names.size() > most)
        out += ", ...";
    return out + ")";
}

std::string shown(const std::string& name) { return point_text::printable(name.data(), name.data() + name.size()); }

// The column of that name, exact first, then ignoring case; skipping the
// columns not_a and not_b. no_column when none.
std::size_t find(const std::vector<std::string>& names, std::string_view name, std::size_t not_a = no_column,
                 std::size_t not_b = no_column)
{
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < names.size(); ++i)
            if (i != not_a && i != not_b && (pass == 0 ? names[i] == name : same_ignoring_case(names[i], name)))
                return i;
    return no_column;
}

// The first column that is not c.
std::size_t first_other(std::size_t c) { return c == 0 ? 1 : 0; }

} // namespace

bool choose_columns(const std::vector<std::string>* names, const Point_file_options& options, Line_form& form,
                    std::string& error)
{
    const auto resolve = [&](const Column_choice& choice, std::size_t& index) {
        if (choice.number != 0) {
            if (names && choice.number > names->size()) {
                error = "no field " + std::to_string(choice.number) + " in the header "
                        + listed(*names).insert(1, std::to_string(names->size()) + " fields: ");
                return false;
            }
            index = choice.number - 1;
            return true;
        }
        if (!names) {
            error = "no header to find the column '" + shown(choice.name) + "' in";
            return false;
        }
        index = find(*names, choice.name);
        if (index == no_column) {
            error = "no column '" + shown(choice.name) + "' in the header " + listed(*names);
            return false;
        }
        return true;
    };

    std::size_t x = no_column, y = no_column;
    if (options.x.given() && !resolve(options.x, x))
        return false;
    if (options.y.given() && !resolve(options.y, y))
        return false;
    // Columns named x and y are read when the header names both, else the
    // first two; one of them chosen, the other is the one named so, else
    // the first that is left.
    const auto named = [&](const char* name, std::size_t not_this) {
        if (!names)
            return no_column;
        for (std::size_t i = 0; i < names->size(); ++i)
            if (i != not_this && same_ignoring_case((*names)[i], name))
                return i;
        return no_column;
    };
    if (x == no_column && y == no_column) {
        x = named("x", no_column);
        y = named("y", x);
        if (x == no_column || y == no_column) {
            x = 0;
            y = 1;
        }
    } else if (x == no_column) {
        x = named("x", y);
        if (x == no_column)
            x = first_other(y);
    } else if (y == no_column) {
        y = named("y", x);
        if (y == no_column)
            y = first_other(x);
    }
    form.x_column = x;
    form.y_column = y;

    struct Optional {
        const Column_choice& choice;
        const char* name;
        std::size_t& column;
    };
    const Optional optional[] = {{options.weight, "weight", form.weight_column},
                                 {options.sx, "sx", form.sx_column},
                                 {options.sy, "sy", form.sy_column},
                                 {options.excluded, "excluded", form.excluded_column}};
    bool chosen = options.x.given() || options.y.given();
    for (const Optional& o : optional) {
        o.column = no_column;
        if (o.choice.given()) {
            if (!resolve(o.choice, o.column))
                return false;
        } else if (names) {
            const std::size_t c = find(*names, o.name, x, y);
            // Only a name the same but for case: "Weight", "SX".
            if (c != no_column && same_ignoring_case((*names)[c], o.name))
                o.column = c;
        }
        chosen = chosen || o.column != no_column;
    }
    form.columns_chosen = chosen;
    form.header_fields = names ? names->size() : 0;
    return true;
}

} // namespace internal

} // namespace VELK
