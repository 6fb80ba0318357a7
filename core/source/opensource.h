#pragma once
// Opening a source file: the text check, then the list scan. The GUI's opener, its project
// window and the command-line lister all open a source this one way.

#include "core/source/proctable.h"
#include "core/text/fileencoding.h"

#include <cstdint>
#include <string>

namespace tovrik {

class Reporter;
struct OptionSettings;

enum class OpenStatus {
    Opened,     ///< table and counts are set
    NoFile,     ///< the path was empty (reported)
    Refused,    ///< no source, or a missing or unreadable file (reported)
    ReadFailed, ///< the scan could not read it (reported)
};

struct OpenedSource
{
    OpenStatus status = OpenStatus::NoFile;
    int error = 0; ///< the classic error number, or kNotSource, when not Opened
    /// The scanned entries; the single empty entry unless Opened.
    ProcTable table{ProcEntry{}};
    std::int32_t lineCount = 0;
    std::int32_t commentCount = 0;
    /// What the file was read in (table.encoding too); Cp932 unless Opened.
    Encoding encoding = Encoding::Cp932;

    bool ok() const { return status == OpenStatus::Opened; }
};

/// Opens path as a source file: "ファイルを選択してください。" for an empty path, the
/// refusal checkSourceFile gives, then the list scan, sorted when options.ProcSort is on.
/// What goes wrong is reported once; the file's kind comes from path alone. The file is
/// read in the page encoding names, or in the one its start tells (encodingOfFile).
OpenedSource openSourceFile(const std::string &path, const OptionSettings &options,
                            Reporter &reporter, EncodingChoice encoding = {});

struct FileBytes;

/// openSourceFile of path as file holds it (readWholeFile's answer, a failed read too):
/// the file is not read again.
OpenedSource openSourceBytes(const std::string &path, const FileBytes &file,
                             const OptionSettings &options, Reporter &reporter,
                             EncodingChoice encoding = {});

} // namespace tovrik
