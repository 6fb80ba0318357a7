#pragma once
// Where the protocol and the files meet: the files are CP932 bytes and columns in them are
// bytes; the protocol carries UTF-8 text and counts columns in UTF-16 code units.

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik::lsp {

/// A source file's bytes as UTF-8: the one call that knows the files' encoding.
std::string sourceToUtf8(std::string_view bytes);
/// An editor's UTF-8 text as the files' bytes, to index it as if it were saved.
std::string utf8ToSource(std::string_view text);

/// The UTF-16 column of byte column byteColumn of line (source bytes).
std::uint32_t utf16Column(std::string_view line, std::uint32_t byteColumn);
/// The byte column of UTF-16 column column of line: the start of the character that holds
/// it, the line's length past its end.
std::uint32_t byteColumn(std::string_view line, std::uint32_t column);

} // namespace tovrik::lsp
