// libFuzzer target of the help window's page check: any bytes are either
// refused (as binary, by the check of the text with a place inside it, or by
// the check of the toolkit's reading) or passed; a passed page has no more
// tables inside each other than allowed, and lays out within libFuzzer's
// time limit (-timeout): a page that passes and still stalls the layout is
// a finding.
#include "help_viewer/help_file.h"
#include "help_viewer/help_page_check.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextFrame>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Tables (the only frames the toolkit makes of a page) inside each other.
int frame_depth(QTextDocument& doc)
{
    int deepest = 0;
    std::vector<std::pair<QTextFrame*, int>> open{{doc.rootFrame(), 0}};
    while (!open.empty()) {
        const auto [frame, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (QTextFrame* child : frame->childFrames())
            open.emplace_back(child, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const VELK::Help_text text = VELK::decode_help_text(bytes);
    if (!text.ok()) {
        check(text.text.isEmpty());
        return 0;
    }
    const VELK::Help_page_fault fault = VELK::check_help_page(text.text);
    if (!fault.empty()) {
        check(fault.line >= 1 && fault.column >= 1);
        check(fault.line <= text.text.count(u'\n') + 1);
        return 0;
    }
    QTextDocument doc;
    doc.setHtml(text.text);
    if (!VELK::check_help_layout(doc).empty())
        return 0;
    check(frame_depth(doc) <= VELK::Help_page_limits::block_depth);
    doc.setTextWidth(380);
    (void)doc.size();
    return 0;
}
