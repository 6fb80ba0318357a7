#pragma once
// The text of one section of a source file: the object-definition summary, the
// declarations section, or one procedure with the comment lines above it.

#include "core/source/entryplace.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

class ReadProgress;
class Reporter;
class SectionIndex;

/// A section has no size limit of its own: one that cannot be held in memory is a read
/// failure (error 7), told with the file and the section named.
enum class SourceStatus {
    Ok,         ///< text and counts are set
    NotFound,   ///< no procedure of that name; text empty, counts not set
    ReadFailed, ///< the file could not be read (reported); text empty, counts not set
    Cancelled,  ///< the progress hook stopped the read (nothing reported); text empty
};

struct SourceText
{
    SourceStatus status = SourceStatus::NotFound;
    std::string text;               ///< CP932, each line followed by CR LF
    std::int32_t lineCount = 0;     ///< non-blank lines of text
    std::int32_t commentCount = 0;  ///< lines of text whose trimmed form begins with "'"
    std::int32_t lines = -1;        ///< every line of text, blank ones too; -1: not counted
    /// The file's number (1-based) of text's first line; 0 when text is not the file's own
    /// lines (the object-definition summary) or from GetProcSourceFrom.
    std::int32_t firstLine = 0;
    int error = 0;
};

/// Reads path again and returns the section of the entry named name (trimmed first):
/// kObjectDefinitionName gives the object-definition summary, kDeclareSectionName the
/// declarations, any other name the procedure of the occurrence-th entry of that name
/// (entryOccurrences), or of the first procedure so named for kFirstOfName. progress, when
/// given, is asked as the file is read and may stop it.
SourceText GetProcSource(std::string_view name, const std::string &path, Reporter &reporter,
                         ReadProgress *progress = nullptr,
                         std::size_t occurrence = kFirstOfName);

/// GetProcSource on bytes of path already read. For a procedure, bytes may start at any
/// line above its comment lines.
SourceText GetProcSourceFrom(std::string_view name, std::string_view bytes,
                             const std::string &path, Reporter &reporter);

/// The text of section i of index, whose bytes are still held (a listing keeps them while
/// the file stays the same); with whole, up to SectionIndex::wholeEnd, as a listing of the
/// whole file takes it.
SourceText GetSectionSource(const SectionIndex &index, std::size_t i, const std::string &path,
                            Reporter &reporter, bool whole = false);

/// The message of a section that could not be read: the reader's text for error, then the
/// file and the section (CP932) on lines of their own.
std::string sectionErrorText(int error, const std::string &path, std::string_view name);

} // namespace tovrik
