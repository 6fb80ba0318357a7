#pragma once
// File kinds: the extension rule and the text check every opener uses.

#include <array>
#include <string>
#include <string_view>

namespace tovrik {

class Reporter;

enum class FileKind { None, Form, Class, Module, Text, Project, Binary };

/// The file name's extension from its last "." to its end, upper-cased, with the dot;
/// empty when the name (after the last "/") has no ".".
std::string FileExtensionOf(std::string_view path);

/// The extensions of sources laid out like forms (an object definition, then code): .FRM
/// first, then the VB5/VB6 user controls, property pages, user documents and designers.
inline constexpr std::array<std::string_view, 5> kFormExtensions{".FRM", ".CTL", ".PAG", ".DOB",
                                                                 ".DSR"};

/// What an upper-cased extension stands for. Form covers every one of kFormExtensions.
FileKind fileKindOf(std::string_view extension);

/// The kind of file path names, by its extension: the one rule every opener asks.
FileKind fileKindOfPath(std::string_view path);

/// Forms, classes, modules and text exports: what the source opener lists.
bool isSourceKind(FileKind kind);

/// Sources that begin with an object definition (BEGIN ... END) before their code.
bool hasObjectDefinition(FileKind kind);

/// True for a source or project extension whose file starts like text (its first byte is
/// 8, 10, 13 or 32..223, and its first 4 KB hold no NUL and few other control characters),
/// and for an empty such file. Never reports anything.
bool IsTextSource(const std::string &path);

/// checkSourceFile's answer for a file that is there but no text source.
inline constexpr int kNotSource = -1;

/// Whether path may be opened as a source file: err::None; kNotSource for a name that is no
/// source or project; for one that is, the reader's error when it cannot be read (53 a
/// missing file, 76 a missing folder, 75 a folder, no regular file or a name too long, 70 no
/// permission to read), which the text check must not hide; else kNotSource when its start
/// does not read as text (IsTextSource). Never reports anything.
int checkSourceFile(const std::string &path);

/// checkSourceFile's text check on the start of path's bytes already read (a byte-order
/// mark and all): err::None or kNotSource.
int checkSourceHead(const std::string &path, std::string_view head);

/// Tells the user why checkSourceFile said check (not err::None) of path: the refusal below
/// for kNotSource, the reader's error message else; either names the path.
void reportSourceRefusal(int check, const std::string &path, Reporter &reporter);

/// The refusal shown when IsTextSource says no (title "ファイルエラー", exclamation icon).
inline constexpr const char *kNotSourceText =
    "指定のファイルはＶＢのソースファイルでないか、\r\nファイルがテキスト形式で保存されていません。";
inline constexpr const char *kFileErrorTitle = "ファイルエラー";

/// "ファイルを選択してください。": an opener was asked to open an empty path.
void reportNoFileSelected(Reporter &reporter);

} // namespace tovrik
