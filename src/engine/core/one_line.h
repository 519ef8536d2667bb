#pragma once
// Text from outside (file names, keys, script words, command-line options)
// put into a message of one line that a terminal shows as it is.
#include <string>
#include <string_view>

namespace te {

// `s` on one line: line breaks, tabs and other control characters (NUL, the
// C1 controls from U+0080 to U+009F) and bytes that are not UTF-8 written as
// escapes (\n, \t, \x01), so that names from a file keep a message one line
// and never act on the terminal. Well-formed UTF-8 text stays as it is.
std::string oneLine(std::string_view s);
// Makes `error` one line when it goes out of scope: put at the top of a
// reader whose messages quote names from the file.
struct OneLineError {
  std::string& error;
  ~OneLineError() { error = oneLine(error); }
};

// The length of the well-formed UTF-8 sequence at `s[i]` (1 to 4), or 0 when
// the bytes there are not one.
size_t utf8Sequence(std::string_view s, size_t i);

}  // namespace te
