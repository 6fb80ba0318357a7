#pragma once
// The list scan: fills the procedure table from a source file.

#include "core/text/encoding.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

class Reporter;
struct ProcTable;
struct ProgramState;
struct ProcEntry;

struct ScanResult
{
    bool ok = false;
    int error = 0;                 ///< the error number when !ok
    std::int32_t lineCount = 0;    ///< non-blank lines of the file
    std::int32_t commentCount = 0; ///< non-blank lines holding "'" anywhere
    std::int16_t kindWidth = 0;    ///< the width every kind is shown at (procTable.kindWidth)
};

/// Scans path into table (reset first), its characters stepped as encoding steps them: the pseudo-entries, then one entry per procedure
/// header in file order, sorted at the end when sort is true, and the kinds aligned
/// (AlignKinds) either way. The path's extension decides the object-definition entry. A read
/// failure is reported once and leaves the table with its single empty entry.
ScanResult ReadProcList(ProcTable &table, const std::string &path, bool sort, Reporter &reporter,
                        std::int16_t kindWidth = 0, Encoding encoding = Encoding::Cp932);

/// ReadProcList of path's bytes already read (readWholeFile's, without a byte-order mark).
ScanResult ReadProcListFrom(ProcTable &table, std::string_view bytes, const std::string &path,
                            bool sort, Reporter &reporter, std::int16_t kindWidth = 0,
                            Encoding encoding = Encoding::Cp932);

/// The same into state.procTable, sorted as state.options.ProcSort says.
ScanResult ReadProcList(ProgramState &state, const std::string &path, Reporter &reporter,
                        std::int16_t kindWidth = 0);

/// The name position the scan finds on a line whose tabs are already spaces
/// (1-based character position, 0 when the line names no procedure).
std::size_t nameStartOf(std::string_view line, Encoding encoding = Encoding::Cp932);

/// The list scan's rule for one line as read: true when it gives an entry. line then holds
/// the text with its tabs as spaces, and the entry's name is line[nameByte, parenByte).
bool entryLine(std::string_view text, std::string &line, std::size_t &nameByte,
               std::size_t &parenByte, Encoding encoding = Encoding::Cp932);

} // namespace tovrik
