#include "app/fit_input.h"

#include "app/point_file_io.h"
#include "app/stream_fit.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include <stdio.h>

namespace {

// About how many points text holds, from the lines of its first 64 KiB and
// an eighth more, so that a file of even lines needs no second allocation.
// Never more points than the text has bytes / sizeof(Plain_point): a text of
// blank lines or very short ones grows its array instead.
std::size_t estimated_points(const char* text, std::size_t size)
{
    const std::size_t sample = std::min<std::size_t>(size, 64 * 1024);
    std::size_t lines = 0;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(text + sample - p))));
         ++p)
        ++lines;
    if (sample == 0)
        return 0;
    const double estimate = double(lines + 1) * (double(size) / double(sample)) * 1.125;
    return std::min(std::size_t(estimate), size / sizeof(Plain_point) + 1);
}

// The rows of text into input, their points held, and with model_points
// as a model reads them too.
void read_held(const QByteArray& text, const VELK::Point_file_options& options, bool model_points, Fit_input& input)
{
    const std::size_t size = std::size_t(text.size());
    input.held = true;
    input.points.reserve(estimated_points(text.constData(), size));
    input.result = VELK::read_rows(
        std::string_view(text.constData(), size),
        [&input, model_points](const VELK::Point_row& row) {
            if (row.excluded)
                return;
            input.weighted = input.weighted || row.weight != 1;
            input.points.push_back({row.x, row.y});
            input.moments.add(row.x, row.y, row.weight);
            if (model_points) {
                input.model_points.push_back({row.x, row.y, row.weight, row.sx, row.sy, row.rxy});
                input.model_lines.push_back(row.line);
            }
        },
        options);
    if (!input.result.ok()) {
        std::vector<Plain_point>().swap(input.points);
        std::vector<VELK::Model_point>().swap(input.model_points);
        std::vector<std::size_t>().swap(input.model_lines);
        input.moments = {};
    }
}

// The refusal of a text too large to hold the points of a model.
QString too_large_for_model(const QString& name, const Fit_input_hold& hold, qint64 size, bool at_least)
{
    return QStringLiteral("%1: %2 needs the points, which are held for a text of at most %3 bytes, not of %4%5 "
                          "bytes; the closed-form models fit a text of any size")
        .arg(name, hold.model)
        .arg(held_model_bytes)
        .arg(at_least ? QStringLiteral("more than ") : QString())
        .arg(at_least ? held_model_bytes : size);
}

// The sums of the rows of a text too large to hold its points, read in
// blocks on every core.
bool read_streamed(const QString& path, std::FILE* stream, const VELK::Point_file_options& options, Fit_input& input,
                   QString& error)
{
    input.held = false;
    return stream_moments(stream ? QStringLiteral("-") : path, stream, options, input.moments, input.result, error);
}

// A stream that gives head, then what is left of rest: standard input
// read on after the part of it that was read to see whether it is small.
struct Replayed_head {
    QByteArray head;
    std::size_t at = 0;
    std::FILE* rest;

    static ssize_t read(void* cookie, char* to, std::size_t size)
    {
        auto* r = static_cast<Replayed_head*>(cookie);
        if (r->at < std::size_t(r->head.size())) {
            const std::size_t n = std::min(size, std::size_t(r->head.size()) - r->at);
            std::memcpy(to, r->head.constData() + r->at, n);
            r->at += n;
            // Given whole: its memory goes back before the rest is read.
            if (r->at == std::size_t(r->head.size())) {
                QByteArray().swap(r->head);
                r->at = 0;
            }
            return ssize_t(n);
        }
        const std::size_t n = std::fread(to, 1, size, r->rest);
        return n == 0 && std::ferror(r->rest) ? -1 : ssize_t(n);
    }
};

// Reads up to size bytes of stream into text; false when it failed. The
// text grows as it is read: a short input takes no more than it holds.
bool read_head(std::FILE* stream, std::size_t size, QByteArray& text)
{
    const std::size_t block = std::size_t(1) << 20;
    std::size_t n = 0;
    while (n < size) {
        const std::size_t want = std::min(block, size - n);
        // Doubled when full, so that the copies add up to the text's size.
        if (std::size_t(text.capacity()) < n + want)
            text.reserve(qsizetype(std::min(size, std::max(2 * n, n + want))));
        text.resize(qsizetype(n + want));
        const std::size_t got = std::fread(text.data() + n, 1, want, stream);
        n += got;
        if (got < want)
            break;
    }
    text.resize(qsizetype(n));
    return !std::ferror(stream);
}

// Standard input: held when it ends within held_fit_bytes (or always with
// hold.points; with hold.model_points when it ends within held_model_bytes,
// else refused), else streamed. Its head, read to tell, is read again with
// the rest through a stream that gives it first, so that every byte is
// checked as a file's are.
bool read_standard_input(std::FILE* in, const VELK::Point_file_options& options, const Fit_input_hold& hold,
                         Fit_input& input, QString& error)
{
    // A regular file beyond the size held is streamed as a file is, at
    // positions on every core, without reading its head first.
    if (!hold.points && !hold.model_points && regular_file_beyond(in, std::uint64_t(held_fit_bytes)))
        return read_streamed(QString(), in, options, input, error);
    // A model's points are held from a text of at most held_model_bytes:
    // one byte more refuses it.
    const qint64 head_bytes = hold.model_points ? held_model_bytes : held_fit_bytes;
    QByteArray head;
    if (!(hold.points && !hold.model_points) && !read_head(in, std::size_t(head_bytes) + 1, head)) {
        error = QStringLiteral("standard input: read error");
        return false;
    }
    if (hold.model_points && head.size() > held_model_bytes) {
        error = too_large_for_model(QStringLiteral("standard input"), hold, 0, true);
        return false;
    }
    const bool held = hold.points || hold.model_points || head.size() <= held_fit_bytes;
    Replayed_head replayed{std::move(head), 0, in};
    const cookie_io_functions_t io{&Replayed_head::read, nullptr, nullptr, nullptr};
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(fopencookie(&replayed, "r", io), &std::fclose);
    if (!stream) {
        error = QStringLiteral("standard input: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!held)
        return read_streamed(QString(), stream.get(), options, input, error);
    QByteArray text;
    if (!read_stream_bytes(stream.get(), text, error))
        return false;
    read_held(text, options, hold.model_points, input);
    return true;
}

} // namespace

bool read_fit_input(const QString& file, std::FILE* in, const VELK::Point_file_options& options,
                    const Fit_input_hold& hold, Fit_input& input, QString& error)
{
    input = Fit_input{};
    QByteArray text;
    if (file == QLatin1String("-"))
        return read_standard_input(in, options, hold, input, error);
    // A regular file beyond the size held is streamed; anything else is
    // read (or refused) as the window reads it.
    const QFileInfo info(file);
    if (hold.model_points && info.isFile() && info.size() > held_model_bytes) {
        error = too_large_for_model(file, hold, info.size(), false);
        return false;
    }
    if (!hold.points && !hold.model_points && info.isFile() && info.size() > held_fit_bytes)
        return read_streamed(file, nullptr, options, input, error);
    if (!read_file_bytes(file, text, error))
        return false;
    read_held(text, options, hold.model_points, input);
    return true;
}
