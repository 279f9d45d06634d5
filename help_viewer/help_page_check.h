#pragma once
// The help window lays a page out on the one thread that also answers the
// user, and the toolkit's layout of rich text slows down steeply on some
// shapes of page: tables in tables (each level doubles the work), very long
// words and unbreakable lines (quadratic in their length), deep nesting of any
// elements (the parser is quadratic in the depth), and thousands of images.
// check_help_page reads a page's text once, quickly, before the toolkit sees
// it, and refuses what our own pages never need.
#include <QString>
#include <QStringView>

class QTextDocument;

namespace VELK {

struct Help_page_limits {
    // Tables, lists, divisions and quotations open inside each other. Our
    // own pages use two; a table nested eight deep still lays out at once.
    static constexpr int block_depth = 8;
    // Elements of any kind open inside each other.
    static constexpr int element_depth = 64;
    // Characters in a row that the layout cannot break a line between.
    static constexpr int word_length = 10000;
    static constexpr int images = 256;
    // The work of laying the page out, in units of one character of plain
    // text: a table cell costs 200, an element 50, and everything inside a
    // table costs twice as much as it would outside. Four million units take
    // the layout about half a second.
    static constexpr double layout_cost = 4e6;
};

// What is wrong with a page, and where (line and column from 1, counted in
// characters); empty when the page is fine.
struct Help_page_fault {
    QString what;
    int line = 0;
    int column = 0;
    bool empty() const { return what.isEmpty(); }
};

Help_page_fault check_help_page(QStringView text);

// The same limits on tables and on the work of the layout, held against a
// page as the toolkit has read it (before any layout): the toolkit's reading
// of broken markup may nest tables that the text alone does not show. The
// fault has no place in the text.
Help_page_fault check_help_layout(const QTextDocument& doc);

} // namespace VELK
