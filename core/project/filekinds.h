#pragma once
// File kinds: the extension rule and the text check every opener uses.

#include <string>
#include <string_view>

namespace tovrik {

class Reporter;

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

/// checkSourceFile's answer for a file that is there but no text source.
inline constexpr int kNotSource = -1;

/// Whether path may be opened as a source file: err::None; kNotSource for a name that is no
/// source or project; for one that is, a failure the text check must not hide (53 a missing
/// file, 76 a missing folder, 70 no permission to read); else kNotSource when its first byte
/// is not text. Never reports anything.
int checkSourceFile(const std::string &path);

/// checkSourceFile, telling the user why not: true when the file may be opened.
bool acceptSourceFile(const std::string &path, Reporter &reporter);

/// The refusal shown when IsTextSource says no (title "ファイルエラー", exclamation icon).
inline constexpr const char *kNotSourceText =
    "指定のファイルはＶＢのソースファイルでないか、\r\nファイルがテキスト形式で保存されていません。";
inline constexpr const char *kFileErrorTitle = "ファイルエラー";

class Reporter;

/// "ファイルを選択してください。": an opener was asked to open an empty path.
void reportNoFileSelected(Reporter &reporter);

} // namespace tovrik
