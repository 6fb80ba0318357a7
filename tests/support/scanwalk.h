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
#include <cstdint>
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
    std::int16_t width = 0;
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
        // A prefix too long for the 16-bit width leaves the width at its top.
        width = std::max(width, static_cast<std::int16_t>(std::min<std::size_t>(p - 1, 32767)));
        out.table.push_back({padRight(Left(line, p - 1), static_cast<std::size_t>(width)),
                             std::string(Mid(line, p, q - p)), std::string(Mid(line, q))});
    }
    return out;
}

} // namespace tovrik::test
