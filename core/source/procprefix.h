#pragma once
// The one table of procedure prefixes shared by the list scan and the text extraction:
// an optional scope word (Public, Private, Friend), an optional Static, then Sub,
// Function or Property, each followed by a space. Exact case.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovrik {

/// Bytes (= characters: the prefixes are ASCII) of the prefix that s starts with, 0 if none.
std::size_t procPrefixLength(std::string_view s);

/// For a procedure header in the first column, the procedure's name: the text between the
/// prefix and the first "(", trimmed of spaces. Other lines give nothing. Tabs count as spaces.
std::optional<std::string_view> headerName(std::string_view line);

/// True when the line, from the first column, is the end line of a procedure: "End Sub",
/// "End Function" or "End Property" followed by the line's end, a space or "'".
bool isProcedureEnd(std::string_view line);

/// True when the line's code (the part before a comment) ends with ": End Sub" or the like,
/// so a header line that has it holds the whole procedure.
bool endsWithProcedureEnd(std::string_view line);

/// The line's code: string literals emptied (their quotes kept) and the comment part,
/// from a "'" outside a string or a leading Rem, removed.
std::string codePart(std::string_view line);

/// True when word stands in s as a whole word (no letter, digit or "_" on either side).
bool containsWord(std::string_view s, std::string_view word);

} // namespace tovrik
