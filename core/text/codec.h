#pragma once
// The one conversion between the files' CP932 bytes and Unicode (UTF-8).

#include <string>
#include <string_view>

namespace tovrik {

/// CP932 bytes to UTF-8. A byte sequence CP932 does not define becomes U+FFFD,
/// one per byte, and the conversion goes on.
std::string cp932ToUtf8(std::string_view bytes);

/// The same, appended to out.
void appendCp932AsUtf8(std::string &out, std::string_view bytes);

/// True when bytes are well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// A native path (bytes as the file system holds them) as UTF-8 to show: as it is when it is
/// UTF-8, decoded as CP932 when every byte of it is CP932 (names unpacked from Windows
/// archives), else with U+FFFD for each byte that is neither. Never for opening the file.
std::string displayPath(std::string_view nativePath);

/// UTF-8 to CP932. A character CP932 cannot hold, or a broken UTF-8 sequence, becomes "?".
std::string utf8ToCp932(std::string_view text);

} // namespace tovrik
