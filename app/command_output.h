#pragma once
// What the command line writes: whole texts to a stream, flushed and
// checked, and the messages for a write that failed and for input that
// cannot be read.
#include <QString>

#include <cstddef>
#include <cstdio>
#include <string>

// Writes bytes to stream and flushes it; false, with errno telling why, when
// any of it was not written.
bool write_all(std::FILE* stream, const char* bytes, std::size_t size);

inline bool write_all(std::FILE* stream, const std::string& text)
{
    return write_all(stream, text.data(), text.size());
}

// text in the locale's encoding, as write_all writes it.
bool print(std::FILE* stream, const QString& text);

// "standard output: No space left on device", for a write to out that failed.
QString write_error(std::FILE* out);

// Where a mode writes and reads, and the program's name in its messages.
struct Command_streams {
    std::FILE* out;
    std::FILE* err;
    std::FILE* in;
    QString program;
};

// Writes text to out: exit_ok, or exit_bad_data when it could not be
// written, which is said on err.
int print_output(const std::string& text, const Command_streams& s);

// The name of an input file in messages: "<stdin>" for "-".
QString input_name(const QString& file);

// "PROGRAM: message" on err.
void say_error(const Command_streams& s, const QString& message);
