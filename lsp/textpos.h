#pragma once
// Where the protocol and the files meet: a member's bytes are in its own encoding and columns
// in them are bytes; the protocol carries UTF-8 text and counts columns in UTF-16 code units.

#include "core/text/encoding.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik::lsp {

/// A member's bytes (in encoding) as UTF-8.
std::string sourceToUtf8(Encoding encoding, std::string_view bytes);
/// An editor's UTF-8 text as a member's bytes, to index it as if it were saved.
std::string utf8ToSource(Encoding encoding, std::string_view text);

/// The UTF-16 column of byte column byteColumn of line (bytes in encoding).
std::uint32_t utf16Column(Encoding encoding, std::string_view line, std::uint32_t byteColumn);
/// The byte column of UTF-16 column column of line: the start of the character that holds
/// it, the line's length past its end.
std::uint32_t byteColumn(Encoding encoding, std::string_view line, std::uint32_t column);

} // namespace tovrik::lsp
