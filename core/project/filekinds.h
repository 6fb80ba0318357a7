#pragma once
// File kinds: the extension rule and the text check every opener uses.

#include <string>
#include <string_view>

namespace tovrik {

enum class FileKind { None, Form, Class, Module, Text, Project, Binary };

/// The file name's extension from its last "." to its end, upper-cased, with the dot;
/// empty when the name (after the last "/") has no ".".
std::string FileExtensionOf(std::string_view path);

/// What an upper-cased extension stands for. Form covers the form-like VB5/VB6 sources
/// (.CTL, .PAG, .DOB, .DSR) too.
FileKind fileKindOf(std::string_view extension);

/// Forms, classes, modules and text exports: what the source opener lists.
bool isSourceKind(FileKind kind);

/// Sources that begin with an object definition (BEGIN ... END) before their code.
bool hasObjectDefinition(FileKind kind);

/// True for a source or project extension whose file starts like text (its first byte is
/// 8, 10, 13 or 32..223), and for an empty such file. Never reports anything.
bool IsTextSource(const std::string &path);

/// The refusal shown when IsTextSource says no (title "ファイルエラー", exclamation icon).
inline constexpr const char *kNotSourceText =
    "指定のファイルはＶＢのソースファイルでないか、\r\nファイルがテキスト形式で保存されていません。";
inline constexpr const char *kFileErrorTitle = "ファイルエラー";

} // namespace tovrik
