#pragma once
// Reading what the help window shows: pages, style sheets and images, all
// from files on this machine that a page or the user names. Nothing named
// there is trusted: only regular files are opened, without blocking, and
// only up to a size that the window can show at once. Every refusal says
// why, in a few words that follow "Cannot open FILE: ".
#include <QByteArray>
#include <QImage>
#include <QString>

namespace VELK {

struct Help_file_limits {
    static constexpr qint64 bytes = 4 << 20;
    // Of an image, in pixels along each side.
    static constexpr int image_side = 4096;
};

struct Help_file {
    QByteArray data;
    QString error; // empty when data holds the whole file
    bool ok() const { return error.isEmpty(); }
};

// The bytes of a regular file of at most limit bytes. Devices, FIFOs,
// sockets and folders are refused before they are opened; the opened file is
// checked again, and at most limit + 1 bytes are ever read.
Help_file read_help_file(const QString& path, qint64 limit = Help_file_limits::bytes);

struct Help_text {
    QString text;
    QString error; // empty when text is the decoded file
    bool ok() const { return error.isEmpty(); }
};

// A page or style sheet as text: UTF-8 when the bytes are valid UTF-8,
// otherwise the encoding the page declares, otherwise Latin-1. Bytes of no
// text (NUL and the other control bytes but tab, line feed, form feed and
// carriage return) make it a binary file, which is refused.
Help_text decode_help_text(const QByteArray& bytes);

struct Help_image {
    QImage image;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// An image file read as read_help_file reads, whose size in pixels is
// checked before it is decoded.
Help_image read_help_image(const QString& path);

} // namespace VELK
