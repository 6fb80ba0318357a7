#pragma once
// The one conversion between the files' CP932 bytes and Unicode (UTF-8).

#include <functional>
#include <string>
#include <string_view>

namespace tovrik {

/// CP932 bytes to UTF-8. A byte sequence CP932 does not define becomes U+FFFD,
/// one per byte, and the conversion goes on.
std::string cp932ToUtf8(std::string_view bytes);

/// The same, appended to out.
void appendCp932AsUtf8(std::string &out, std::string_view bytes);

/// The bytes and pairs of bytes that are no CP932 character: each would decode as U+FFFD.
std::size_t cp932Undefined(std::string_view bytes);

/// True when bytes are well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// A native path (bytes as the file system holds them) as UTF-8 to show: as it is when it is
/// UTF-8, decoded as CP932 when every byte of it is CP932 (names unpacked from Windows
/// archives), else with U+FFFD for each byte that is neither. Never for opening the file.
std::string displayPath(std::string_view nativePath);

/// Appends the code point cp as UTF-8.
void appendUtf8(std::string &out, char32_t cp);

/// Bytes of the well-formed UTF-8 character at the start of s (not empty), 0 when there is none.
std::size_t validUtf8At(std::string_view s);

/// The code point of the well-formed n-byte character at the start of s (as validUtf8At found).
char32_t utf8CodePoint(std::string_view s, std::size_t n);

/// Bytes a broken UTF-8 sequence at the start of s (not empty) takes: up to its first byte
/// that cannot continue it. Encoders pass over so much for each "?".
std::size_t brokenUtf8Length(std::string_view s);

/// text (UTF-8) in a code page, character by character: ASCII as it is, each other
/// well-formed character as code(cp) says (0 none, below 0x100 one byte, else a lead and a
/// trail byte), "?" for a character the page lacks and for each broken sequence.
std::string encodeEachCharacter(std::string_view text,
                                const std::function<unsigned(char32_t)> &code);

/// UTF-8 to CP932. A character CP932 cannot hold, or a broken UTF-8 sequence, becomes "?".
std::string utf8ToCp932(std::string_view text);

} // namespace tovrik
