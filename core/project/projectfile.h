#pragma once
// The project file reader: a .MAK or .VBP file's member entries, and its settings as the
// readable lines the project data window shows.

#include "core/text/fileencoding.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

class Reporter;

/// One item of the member list.
struct MemberEntry
{
    std::string text;   ///< CP932, as the list shows it: the member path, then " (note)" if any
    std::string target; ///< CP932, the member path as the file writes it (bare names untrimmed)

    bool operator==(const MemberEntry &) const = default;
};

/// What the one project window keeps of the project it shows.
struct ProjectRecord
{
    std::string ProjectFilePath; ///< native path of the project file; also the window caption
    std::string ProjectDir;      ///< ProjectFilePath up to and including its last "/"
    std::vector<MemberEntry> MemberEntries; ///< in file order, duplicates kept
    std::string ProjectDataText;            ///< display lines in the file's bytes, each + CR LF
    /// What the project file's bytes (member paths and data lines) are in.
    Encoding encoding = Encoding::Cp932;
};

enum class ProjectStatus {
    Read,       ///< the whole file was read
    NoPath,     ///< no file was named
    NotText,    ///< refused by checkSourceFile (error says why)
    NotProject, ///< neither a "ProjWinSize" line nor a member or "Type" key
    ReadError,  ///< the file could not be read (error says why)
};

struct ProjectLoad
{
    ProjectStatus status = ProjectStatus::Read;
    int error = 0; ///< the error number for ReadError, checkSourceFile's answer for NotText
    bool ok() const { return status == ProjectStatus::Read; }
};

/// Reads the project file path into record, replacing everything it held. Files with a
/// "ProjWinSize" line (VB3, VB4) have their members before it and their settings from it
/// on; files without one (VB5, VB6) have a member wherever a member key stands, and every
/// other line is a setting. A failure is reported once; record keeps what was read before.
/// The file is read in the page choice names, else in the one its start tells.
ProjectLoad LoadProject(const std::string &path, ProjectRecord &record, Reporter &reporter,
                        EncodingChoice choice = {});

/// The entry a member-section line yields, or nothing (a key that names no member, an
/// empty line, an empty member path).
std::optional<MemberEntry> memberEntryOf(std::string_view line);

/// True for the keys whose lines name a member: Form, Module, Object, Class, Reference and
/// the VB5/VB6 UserControl, PropertyPage, UserDocument, Designer.
bool isMemberKey(std::string_view key);

/// One settings line as the data window shows it (CP932 in, CP932 out): a known key's label
/// padded to 20 columns and its value part; any other line as it stands.
std::string FormatSettingLine(std::string_view line);

/// The rows the data window shows of a data text: each line ended by CR LF, without it;
/// text after the last CR LF is no row.
std::vector<std::string_view> dataRowsOf(std::string_view text);

inline constexpr const char *kNotProjectText =
    "指定のファイルはＶＢのプロジェクトファイルではありません。";

} // namespace tovrik
