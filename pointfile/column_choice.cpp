// Which columns of a text are read: as the options choose them, by header
// name or field number, or as the header names them.
#include "pointfile/line_reader.h"
#include "pointfile/number_text.h"

#include <algorithm>
#include <cctype>
#include <iterator>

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

// The column of that name, exact first, then ignoring case. no_column
// when none.
std::size_t find(const std::vector<std::string>& names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (same_ignoring_case(names[i], name))
            return i;
    return no_column;
}

// The column a choice names among names (null without a header): false
// with the message when there is none.
bool resolve(const Column_choice& choice, const std::vector<std::string>* names, std::size_t& index, std::string& error)
{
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
}

// What a column is read for: its choice, its name, and where the form
// keeps it.
struct Role {
    const Column_choice& choice;
    const char* name;
    std::size_t& column;
};

// The columns chosen, each for one thing: false with the message when a
// column is chosen for two.
bool chosen_once(const Role* roles, std::size_t n, std::string& error)
{
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (roles[i].column != no_column && roles[i].column == roles[j].column) {
                error = "field " + std::to_string(roles[i].column + 1) + " is chosen for both " + roles[i].name
                        + " and " + roles[j].name;
                return false;
            }
    return true;
}

// The columns not chosen, from the header's names and the columns left.
class Unchosen {
public:
    Unchosen(const std::vector<std::string>* names_, const Role* roles_, std::size_t n_)
        : names(names_), roles(roles_), n(n_)
    {
    }

    // The first column of that name that is not read for another thing.
    std::size_t named(const char* name) const
    {
        if (names)
            for (std::size_t i = 0; i < names->size(); ++i)
                if (!taken(i) && same_ignoring_case((*names)[i], name))
                    return i;
        return no_column;
    }

    // The first column not read for anything.
    std::size_t first_free() const
    {
        std::size_t c = 0;
        while (taken(c))
            ++c;
        return c;
    }

    // Columns named x and y are read when the header names both, else the
    // first two left; one of them chosen, the other is the one named so,
    // else the first left.
    void choose_xy(std::size_t& x, std::size_t& y) const
    {
        if (x == no_column && y == no_column && (named("x") == no_column || named("y") == no_column)) {
            x = first_free();
            y = first_free();
            return;
        }
        if (x == no_column)
            x = named("x") != no_column ? named("x") : first_free();
        if (y == no_column)
            y = named("y") != no_column ? named("y") : first_free();
    }

private:
    bool taken(std::size_t c) const
    {
        return std::any_of(roles, roles + n, [c](const Role& r) { return r.column == c; });
    }

    const std::vector<std::string>* names;
    const Role* roles;
    std::size_t n;
};

} // namespace

bool choose_columns(const std::vector<std::string>* names, const Point_file_options& options, Line_form& form,
                    std::string& error)
{
    const Role roles[] = {{options.x, "x", form.x_column},
                          {options.y, "y", form.y_column},
                          {options.weight, "weight", form.weight_column},
                          {options.sx, "sx", form.sx_column},
                          {options.sy, "sy", form.sy_column},
                          {options.rxy, "rxy", form.rxy_column},
                          {options.excluded, "excluded", form.excluded_column}};
    bool chosen = false;
    for (const Role& r : roles) {
        r.column = no_column;
        if (r.choice.given() && !resolve(r.choice, names, r.column, error))
            return false;
        chosen = chosen || r.choice.given();
    }
    if (!chosen_once(roles, std::size(roles), error))
        return false;
    const Unchosen unchosen(names, roles, std::size(roles));
    unchosen.choose_xy(form.x_column, form.y_column);
    // The optional columns not chosen: the header's of their names.
    for (const Role& r : roles)
        if (r.column == no_column) {
            r.column = unchosen.named(r.name);
            chosen = chosen || r.column != no_column;
        }
    form.columns_chosen = chosen;
    form.header_fields = names ? names->size() : 0;
    return true;
}

} // namespace internal

} // namespace VELK
