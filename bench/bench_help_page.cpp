// The help window's check of a page against the toolkit's own reading and
// layout of the same page: the check must cost a small part of what it
// guards. Pages are the program's help pages, repeated to the size asked for.
#include "help_viewer/help_page_check.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextDocument>

namespace {

// The toolkit's application, made here only if no other benchmark made one.
void ensure_application()
{
    static int argc = 1;
    static char name[] = "pca_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// The bodies of help/*.html, one after another, repeated to about kib KiB.
QString help_text(int kib)
{
    QString pages;
    const QDir help(QStringLiteral(VELK_SOURCE_DIR "/help"));
    for (const QString& name : help.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        QFile file(help.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString page = QString::fromUtf8(file.readAll());
        const qsizetype from = page.indexOf(QLatin1String("<body>"));
        const qsizetype to = page.indexOf(QLatin1String("</body>"));
        if (from >= 0 && to > from)
            pages += page.mid(from + 6, to - from - 6);
    }
    QString text = QStringLiteral("<html><body>");
    while (!pages.isEmpty() && text.size() < kib * 1024)
        text += pages;
    return text + QStringLiteral("</body></html>");
}

void BM_HelpPageCheck(benchmark::State& state)
{
    const QString text = help_text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(VELK::check_help_page(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_HelpPageReadingCheck(benchmark::State& state)
{
    ensure_application();
    const QString text = help_text(int(state.range(0)));
    QTextDocument doc;
    doc.setHtml(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(VELK::check_help_layout(doc));
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The toolkit's reading alone, which the window does twice: once for the
// check of its reading and once to show the page.
void BM_HelpPageParse(benchmark::State& state)
{
    ensure_application();
    const QString text = help_text(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(text);
        benchmark::DoNotOptimize(doc.blockCount());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_HelpPageLayout(benchmark::State& state)
{
    ensure_application();
    const QString text = help_text(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(text);
        doc.setTextWidth(380);
        benchmark::DoNotOptimize(doc.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_HelpPageCheck)->Arg(32)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelpPageReadingCheck)->Arg(32)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelpPageParse)->Arg(32)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelpPageLayout)->Arg(32)->Arg(1024)->Unit(benchmark::kMicrosecond);
