#include "help_viewer/help_page_check.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <vector>

namespace VELK {

namespace {

enum Kind : unsigned {
    Void = 1u << 0,      // never has content: <br>, <img>
    Container = 1u << 1, // counts towards the block depth
    Breaks = 1u << 2,    // starts and ends a line
    Table = 1u << 3,
    Cell = 1u << 4,
    Image = 1u << 5,
    No_wrap = 1u << 6,   // lines inside are not broken at spaces
    Pre = 1u << 7,       // lines inside are broken at line ends only
    Raw = 1u << 8,       // its content is not text of the page: <style>, <title>
    Paragraph = 1u << 9, // closed by the next block that opens
    Item = 1u << 10,     // closed by the next item of its kind: <li>, <td>, <dt>
    Row = 1u << 11,
    Section = 1u << 12, // <thead>, <tbody>, <tfoot>
};

struct Tag_kind {
    const char* name;
    unsigned kind;
};

// Elements not listed are kept open until they are closed, as the toolkit
// does with elements it does not know.
const Tag_kind tag_kinds[] = {
    {"address", Breaks},
    {"area", Void},
    {"base", Void},
    {"blockquote", Container | Breaks},
    {"br", Void | Breaks},
    {"caption", Breaks},
    {"center", Container | Breaks},
    {"col", Void},
    {"dd", Breaks | Item},
    {"dir", Container | Breaks},
    {"div", Container | Breaks},
    {"dl", Container | Breaks},
    {"dt", Breaks | Item},
    {"embed", Void},
    {"h1", Breaks},
    {"h2", Breaks},
    {"h3", Breaks},
    {"h4", Breaks},
    {"h5", Breaks},
    {"h6", Breaks},
    {"hr", Void | Breaks},
    {"img", Void | Image},
    {"input", Void},
    {"li", Breaks | Item},
    {"link", Void},
    {"menu", Container | Breaks},
    {"meta", Void},
    {"nobr", No_wrap},
    {"ol", Container | Breaks},
    {"p", Breaks | Paragraph},
    {"param", Void},
    {"pre", Breaks | Pre},
    {"source", Void},
    {"style", Raw},
    {"table", Container | Breaks | Table},
    {"tbody", Breaks | Section},
    {"td", Breaks | Cell | Item},
    {"tfoot", Breaks | Section},
    {"th", Breaks | Cell | Item},
    {"thead", Breaks | Section},
    {"title", Raw},
    {"tr", Breaks | Row},
    {"track", Void},
    {"ul", Container | Breaks},
    {"wbr", Void | Breaks},
};

unsigned kind_of(const QString& name)
{
    for (const Tag_kind& t : tag_kinds)
        if (name == QLatin1String(t.name))
            return t.kind;
    return 0;
}

bool is_space(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool is_name_char(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'
           || c == u':';
}

bool is_letter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

struct Open_element {
    QString name;
    unsigned kind;
    bool no_wrap; // of this element or one around it
    bool pre;
};

class Scanner {
public:
    explicit Scanner(QStringView text_) : text(text_) {}

    Help_page_fault run()
    {
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n && fault.empty()) {
            if (text[i] == u'<' && i + 1 < n) {
                const QChar next = text[i + 1];
                if (text.mid(i, 4) == QLatin1String("<!--")) {
                    // The toolkit ends a comment with no "-->" at the next '>'.
                    const qsizetype end = text.indexOf(QLatin1String("-->"), i + 4);
                    i = end < 0 ? skip_to_tag_end(i + 4) : end + 3;
                    continue;
                }
                if (next == u'!' || next == u'?') {
                    i = skip_to_tag_end(i + 2);
                    continue;
                }
                if (next == u'/' && i + 2 < n && is_letter(text[i + 2])) {
                    const qsizetype name_end = name_end_from(i + 2);
                    close(text.mid(i + 2, name_end - i - 2).toString().toLower());
                    i = skip_to_tag_end(name_end);
                    continue;
                }
                if (is_letter(next)) {
                    i = open_tag(i);
                    continue;
                }
            }
            add_character(i);
            ++i;
        }
        return fault;
    }

private:
    qsizetype name_end_from(qsizetype i) const
    {
        while (i < text.size() && is_name_char(text[i]))
            ++i;
        return i;
    }

    // Just past the next '>'.
    qsizetype skip_to_tag_end(qsizetype i) const
    {
        const qsizetype end = text.indexOf(u'>', i);
        return end < 0 ? text.size() : end + 1;
    }

    // Just past the '>' that ends a start tag, skipping quoted attribute
    // values; a quote left open ends nothing, and the tag ends at the next
    // '>' as in the toolkit.
    qsizetype skip_attributes(qsizetype i) const
    {
        QChar quote;
        qsizetype quote_start = 0;
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
                quote_start = i;
            } else if (c == u'>') {
                return i + 1;
            }
        }
        return quote.isNull() ? i : skip_to_tag_end(quote_start);
    }

    qsizetype open_tag(qsizetype at)
    {
        const qsizetype name_end = name_end_from(at + 1);
        const QString name = text.mid(at + 1, name_end - at - 1).toString().toLower();
        const qsizetype end = skip_attributes(name_end);
        // White space set by a style or the nowrap attribute keeps lines whole.
        const QStringView attributes = text.mid(name_end, end - name_end);
        const bool own_no_wrap = attributes.contains(QLatin1String("nowrap"), Qt::CaseInsensitive)
                                 || attributes.contains(QLatin1String("white-space"), Qt::CaseInsensitive);
        const unsigned kind = kind_of(name);
        open(name, kind, own_no_wrap, at);
        if (!fault.empty() || !(kind & Raw))
            return end;
        // The text of a <style> or a <title> is not laid out; a style sheet
        // that sets white space keeps every line of the page whole.
        const QString closing = QLatin1String("</") + name;
        qsizetype content_end = text.indexOf(closing, end, Qt::CaseInsensitive);
        if (content_end < 0)
            content_end = text.size();
        if (name == QLatin1String("style")
            && text.mid(end, content_end - end).contains(QLatin1String("white-space"), Qt::CaseInsensitive))
            no_wrap_everywhere = true;
        if (content_end < text.size())
            close(name);
        return content_end < text.size() ? skip_to_tag_end(content_end + closing.size()) : content_end;
    }

    void open(const QString& name, unsigned kind, bool own_no_wrap, qsizetype at)
    {
        if (!count_opening(kind, at) || (kind & Void))
            return;
        close_implied(name, kind);
        push(name, kind, own_no_wrap);
        refuse_too_deep(at);
    }

    // What opening an element adds to the layout's cost and to the images:
    // false when it goes beyond their limits and the page is refused.
    bool count_opening(unsigned kind, qsizetype at)
    {
        cost += 50 * weight();
        if (kind & Breaks)
            word = 0;
        if (kind & Image && ++images > Help_page_limits::images) {
            refuse(QCoreApplication::translate("VELK::Help_page_check", "more than %1 images")
                       .arg(Help_page_limits::images),
                   at);
            return false;
        }
        if (kind & Cell) {
            cost += 200 * weight() / 2;
        }
        if (cost > Help_page_limits::layout_cost) {
            refuse(QCoreApplication::translate("VELK::Help_page_check", "too much to lay out at once"), at);
            return false;
        }
        return true;
    }

    // The elements that the next one of their kind or a block closes
    // (only when they are the innermost: <p>, <li>, <td>, <tr>). Tables
    // are never closed but by </table>.
    void close_implied(const QString& name, unsigned kind)
    {
        if (kind & Breaks)
            close_innermost(Paragraph);
        if (kind & Item)
            close_innermost(kind & Cell ? Cell : Item, name);
        if (kind & Row) {
            close_innermost(Cell);
            close_innermost(Row);
        }
        if (kind & Section) {
            close_innermost(Cell);
            close_innermost(Row);
            close_innermost(Section);
        }
    }

    // The element opened inside the innermost one, whose keeping of lines
    // whole and preformatting it takes on; the blocks and tables counted.
    void push(const QString& name, unsigned kind, bool own_no_wrap)
    {
        const Open_element* outer = open_elements.empty() ? nullptr : &open_elements.back();
        // A cell outside a row, or a row outside a table, makes a table of
        // its own in the toolkit; it counts as one here.
        const unsigned outer_kind = outer ? outer->kind : 0;
        if (((kind & Cell) && !(outer_kind & Row)) || ((kind & Row) && !(outer_kind & (Table | Section)))
            || ((kind & Section) && !(outer_kind & Table)))
            kind |= Table | Container;
        open_elements.push_back({name, kind, own_no_wrap || (outer && outer->no_wrap) || (kind & No_wrap),
                                 (kind & Pre) || (outer && outer->pre)});
        if (kind & Container)
            ++blocks;
        if (kind & Table)
            ++tables;
    }

    // The page refused when elements, or blocks, are nested deeper than
    // their limits.
    void refuse_too_deep(qsizetype at)
    {
        if (int(open_elements.size()) > Help_page_limits::element_depth)
            return refuse(QCoreApplication::translate("VELK::Help_page_check", "elements nested more than %1 deep")
                              .arg(Help_page_limits::element_depth),
                          at);
        if (blocks > Help_page_limits::block_depth)
            return refuse(QCoreApplication::translate("VELK::Help_page_check",
                                                      "tables, lists and blocks nested more than %1 deep")
                              .arg(Help_page_limits::block_depth),
                          at);
    }

    // Closes the innermost element if it is of the given kind (and, for
    // items, the same item: a <dt> closes a <dd> and a <dd> a <dt>).
    void close_innermost(unsigned kind, const QString& item = QString())
    {
        if (open_elements.empty() || !(open_elements.back().kind & kind))
            return;
        const QString& inner = open_elements.back().name;
        const bool definition = (inner == QLatin1String("dt") || inner == QLatin1String("dd"))
                                && (item == QLatin1String("dt") || item == QLatin1String("dd"));
        if (kind == Item && inner != item && !definition)
            return;
        pop();
    }

    void close(const QString& name)
    {
        // A closing tag that would cross a table is ignored, so that the
        // tables counted here are never fewer than the toolkit's.
        for (auto k = open_elements.size(); k-- > 0;) {
            if (open_elements[k].name == name) {
                if (open_elements[k].kind & Breaks)
                    word = 0;
                while (open_elements.size() > k)
                    pop();
                return;
            }
            if (open_elements[k].kind & Table)
                return;
        }
    }

    void pop()
    {
        const unsigned kind = open_elements.back().kind;
        if (kind & Container)
            --blocks;
        if (kind & Table)
            --tables;
        open_elements.pop_back();
    }

    void add_character(qsizetype at)
    {
        cost += weight();
        const QChar c = text[at];
        const bool pre = !open_elements.empty() && open_elements.back().pre;
        const bool no_wrap = no_wrap_everywhere || (!open_elements.empty() && open_elements.back().no_wrap);
        const bool breaks = pre || no_wrap ? (c == u'\n' && pre && !no_wrap) : is_space(c);
        if (breaks) {
            word = 0;
        } else {
            if (word == 0)
                word_start = at;
            if (++word > Help_page_limits::word_length)
                return refuse(
                    QCoreApplication::translate("VELK::Help_page_check", "a word or line longer than %1 characters")
                        .arg(Help_page_limits::word_length),
                    word_start);
        }
        if (cost > Help_page_limits::layout_cost)
            refuse(QCoreApplication::translate("VELK::Help_page_check", "too much to lay out at once"), at);
    }

    // Everything inside a table lays out twice for each table around it.
    double weight() const { return std::ldexp(1.0, tables); }

    void refuse(const QString& what, qsizetype at)
    {
        fault.what = what;
        fault.line = 1;
        qsizetype line_start = 0;
        for (qsizetype k = 0; k < at; ++k)
            if (text[k] == u'\n') {
                ++fault.line;
                line_start = k + 1;
            }
        fault.column = int(at - line_start) + 1;
    }

    QStringView text;
    std::vector<Open_element> open_elements;
    int blocks = 0;
    int tables = 0;
    int images = 0;
    double cost = 0;
    int word = 0;
    qsizetype word_start = 0;
    bool no_wrap_everywhere = false;
    Help_page_fault fault;
};

} // namespace

Help_page_fault check_help_page(QStringView text) { return Scanner(text).run(); }

Help_page_fault check_help_layout(const QTextDocument& doc)
{
    // Tables inside each other, by frame, walked without recursion.
    QHash<const QTextFrame*, int> depth;
    std::vector<const QTextFrame*> open{doc.rootFrame()};
    depth.insert(doc.rootFrame(), 0);
    double cost = 0;
    while (!open.empty()) {
        const QTextFrame* frame = open.back();
        open.pop_back();
        const int d = depth.value(frame);
        if (d > Help_page_limits::block_depth)
            return {QCoreApplication::translate("VELK::Help_page_check", "tables nested more than %1 deep")
                        .arg(Help_page_limits::block_depth)};
        if (const auto* table = qobject_cast<const QTextTable*>(frame))
            cost += 200 * std::ldexp(1.0, d - 1) * double(table->rows()) * double(table->columns());
        for (const QTextFrame* child : frame->childFrames()) {
            depth.insert(child, d + 1);
            open.push_back(child);
        }
    }
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextFrame* frame = QTextCursor(block).currentFrame();
        cost += (50 + block.length()) * std::ldexp(1.0, depth.value(frame));
        if (cost > Help_page_limits::layout_cost)
            return {QCoreApplication::translate("VELK::Help_page_check", "too much to lay out at once")};
    }
    if (cost > Help_page_limits::layout_cost)
        return {QCoreApplication::translate("VELK::Help_page_check", "too much to lay out at once")};
    return {};
}

} // namespace VELK
