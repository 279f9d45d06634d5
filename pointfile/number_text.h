#pragma once
// The point reader's pieces of text: numbers as the files write them, and
// offending text as an error shows it. Shared by the reader and the writer,
// which must agree on what reads as a number. No Qt.
#include <cstddef>
#include <string>

namespace VELK::point_text {

// Bytes of offending text shown in an error.
constexpr std::size_t shown_text = 40;

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The length of the valid UTF-8 sequence at p, or 0.
std::size_t utf8_length(const unsigned char* p, const unsigned char* end);
bool valid_utf8(const char* b, const char* e);

// The offending text as it can be shown: at most shown_text bytes, control
// characters and bytes that are not UTF-8 written as \xNN.
std::string printable(const char* b, const char* e);

// Whether a number that std::from_chars found out of range is too small
// rather than too large.
bool underflows(const char* p, const char* e);

// Parses [b, e) as a whole number text; on failure returns the message.
// A decimal comma read as a point sets *comma_read, when given.
const char* parse_number(const char* b, const char* e, bool decimal_comma, double& v, bool* comma_read = nullptr);

} // namespace VELK::point_text
