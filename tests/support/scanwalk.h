#pragma once
// What the list scan must find in a module's text, worked out one line at a time as the
// rules are written. The scan itself goes a block of bytes at a time; the core tests and
// the scan's fuzz target both hold it to this walk.

#include "core/source/proctable.h"
#include "core/source/reader.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tovrik::test {

struct WalkedScan
{
    std::int32_t lineCount = 0;
    std::int32_t commentCount = 0;
    ProcTable table; ///< as a .BAS module's scan leaves it, unsorted
};

inline WalkedScan walkScan(std::string_view text)
{
    WalkedScan out;
    out.table.push_back({"", std::string(kDeclareSectionName), ""});
    for (const Line &l : splitLines(text)) {
        if (!Trim(l.text).empty()) {
            ++out.lineCount;
            out.commentCount += l.text.find('\'') != std::string_view::npos;
        }
        std::string line(l.text);
        TabsToSpaces(line);
        const std::size_t p = nameStartOf(line);
        const std::size_t q = InStr(line, "(");
        if (p == 0 || q == 0 || q < p)
            continue;
        // Every kind lines up with the widest, except those too long to line up with.
        if (p - 1 <= kAlignedKindLimit)
            out.table.kindWidth = std::max(out.table.kindWidth, p - 1);
        out.table.push_back({std::string(Left(line, p - 1)), std::string(Mid(line, p, q - p)),
                             std::string(Mid(line, q))});
    }
    return out;
}

} // namespace tovrik::test
