// Lines split into fields, and what the first lines of a text tell of its
// form: the delimiter and whether a line is a header.
#include "pointfile/line_reader.h"
#include "pointfile/number_text.h"

#include <cstring>
#include <limits>

namespace VELK::internal {

using point_text::is_blank;

bool forced_delimiter(char asked, Delimiter& d)
{
    switch (asked) {
    case ',':
        d = Delimiter::comma;
        return true;
    case ';':
        d = Delimiter::semicolon;
        return true;
    case '\t':
        d = Delimiter::tab;
        return true;
    case ' ':
        d = Delimiter::blanks;
        return true;
    default:
        return false;
    }
}

namespace {

// The quote that closes a quoted text from q on, a doubled quote standing
// for one, or nullptr when none does.
const char* closing_quote(const char* q, const char* e)
{
    for (;;) {
        q = static_cast<const char*>(std::memchr(q, '"', std::size_t(e - q)));
        if (!q || q + 1 >= e || q[1] != '"')
            return q;
        q += 2;
    }
}

// The field that starts with a quote at field.at, up to the closing quote
// and the blanks after it: returns where it ends (at the delimiter after
// it, or e), or nullptr after a quote error.
const char* quoted_field(Field& field, const char* e, char d, bool blanks, std::size_t index, Quote_error& error)
{
    const char* p = field.at;
    const char* q = closing_quote(p + 1, e);
    if (!q) {
        error = {p, "no closing quote", index};
        return nullptr;
    }
    field.begin = p + 1;
    field.end = q;
    field.stop = q + 1;
    field.quoted = true;
    const char* after = q + 1;
    if (!blanks)
        while (after < e && is_blank(*after) && *after != d)
            ++after;
    if (after < e && !(blanks ? is_blank(*after) : *after == d)) {
        error = {p, "text after the closing quote", index};
        return nullptr;
    }
    return after;
}

// The field without quotes at field.at: up to the next blank where blanks
// part the fields, else up to the delimiter, without the blanks before it.
// Returns where it ends (at the blank or the delimiter, or e).
const char* plain_field(Field& field, const char* e, char d, bool blanks)
{
    const char* p = field.at;
    const char* after;
    field.begin = p;
    if (blanks) {
        after = p;
        while (after < e && !is_blank(*after))
            ++after;
        field.end = after;
    } else {
        after = static_cast<const char*>(std::memchr(p, d, std::size_t(e - p)));
        if (!after)
            after = e;
        field.end = after;
        while (field.end > field.begin && is_blank(field.end[-1]))
            --field.end;
    }
    field.stop = field.end;
    return after;
}

} // namespace

const char* split_fields(std::vector<Field>& out, const char* b, const char* e, Delimiter delimiter,
                         std::size_t max_fields, Quote_error& error)
{
    out.clear();
    error = {};
    const char d = delimiter == Delimiter::comma ? ',' : delimiter == Delimiter::semicolon ? ';' : '\t';
    const bool blanks = delimiter == Delimiter::blanks;
    const char* p = b;
    while (out.size() < max_fields) {
        while (p < e && (*p == ' ' || (*p == '\t' && (blanks || d != '\t'))))
            ++p;
        if (blanks && p == e)
            return nullptr;
        // Made in place: a field copied in just after its members were
        // stored one by one stalls on the store.
        Field& field = out.emplace_back();
        field.at = p;
        // at the delimiter after the field, or e
        const char* after = p < e && *p == '"' ? quoted_field(field, e, d, blanks, out.size(), error)
                                               : plain_field(field, e, d, blanks);
        if (!after) {
            out.pop_back();
            return nullptr;
        }
        if (after >= e)
            return nullptr;
        p = after + 1;
    }
    if (blanks)
        while (p < e && is_blank(*p))
            ++p;
    return p < e || !blanks ? p : nullptr;
}

std::string field_text(const Field& field)
{
    std::string out(field.begin, field.end);
    if (field.quoted)
        for (std::size_t i = out.find('"'); i != std::string::npos; i = out.find('"', i + 1))
            out.erase(i, 1); // the first of the two; the search goes on after the second
    return out;
}

Delimiter detect_delimiter(const char* b, const char* e)
{
    bool tab = false, semicolon = false, comma = false, quoted = false;
    for (const char* p = b; p < e; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted) {
            tab |= *p == '\t';
            semicolon |= *p == ';';
            comma |= *p == ',';
        }
    }
    if (tab)
        return Delimiter::tab;
    if (semicolon)
        return Delimiter::semicolon;
    if (comma)
        return Delimiter::comma;
    return Delimiter::blanks;
}

bool is_header_line(const char* b, const char* e, Delimiter delimiter, bool decimal_comma)
{
    std::vector<Field> fields;
    Quote_error error;
    split_fields(fields, b, e, delimiter, std::numeric_limits<std::size_t>::max(), error);
    if (error.message)
        return false; // a malformed first line is reported as data
    for (const Field& field : fields) {
        double v;
        if (!point_text::parse_number(field.begin, field.end, decimal_comma, v))
            return false;
    }
    return true;
}

} // namespace VELK::internal
