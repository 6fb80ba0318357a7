#include "core/source/proctable.h"

#include "core/programstate.h"
#include "core/text/sjistext.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tovrik {

namespace {
unsigned char foldCase(unsigned char c)
{
    return static_cast<unsigned char>(asciiLower(static_cast<char>(c)));
}
} // namespace

int compareNamesNoCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const std::size_t na = charBytesAt(a, i);
        const std::size_t nb = charBytesAt(b, j);
        // Only single-byte characters fold; the trail byte of a double-byte one never does.
        for (std::size_t k = 0; k < std::max(na, nb); ++k) {
            const unsigned char ca = k < na ? static_cast<unsigned char>(a[i + k]) : 0;
            const unsigned char cb = k < nb ? static_cast<unsigned char>(b[j + k]) : 0;
            const unsigned char fa = na == 1 ? foldCase(ca) : ca;
            const unsigned char fb = nb == 1 ? foldCase(cb) : cb;
            if (fa != fb)
                return fa < fb ? -1 : 1;
        }
        i += na;
        j += nb;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

void SortProcTable(ProcTable &table)
{
    // A stable merge sort gives the exchange sort's order without its quadratic time. It
    // sorts positions, not entries, so that its buffer costs a few bytes per entry; the
    // entries then move into place along the cycles of the order.
    const std::size_t n = table.size();
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
        return compareNamesNoCase(table[x].Name, table[y].Name) < 0;
    });
    constexpr std::uint32_t placed = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        if (order[i] == placed || order[i] == i) {
            order[i] = placed;
            continue;
        }
        ProcEntry held = std::move(table[i]);
        std::size_t j = i;
        while (order[j] != i) {
            const std::size_t from = order[j];
            table[j] = std::move(table[from]);
            order[j] = placed;
            j = from;
        }
        table[j] = std::move(held);
        order[j] = placed;
    }
}

void AlignKinds(ProcTable &table)
{
    std::size_t width = 0;
    for (const auto &e : table) {
        const std::size_t n = Len(e.Kind);
        if (n <= kAlignedKindLimit)
            width = std::max(width, n);
    }
    table.kindWidth = width;
}

std::string alignedKind(const ProcEntry &entry, std::size_t width)
{
    if (Trim(entry.Kind).empty())
        return entry.Kind;
    return padRight(entry.Kind, width);
}

std::string ProcDisplayLine(const ProcEntry &entry, std::size_t kindWidth, bool withKind,
                            bool withParams)
{
    std::string line;
    if (withKind)
        line = alignedKind(entry, kindWidth);
    line += entry.Name;
    if (withParams)
        line += entry.Params;
    return line;
}

std::string ProcDisplayLine(const ProcEntry &entry, std::size_t kindWidth,
                            const OptionSettings &options)
{
    return ProcDisplayLine(entry, kindWidth, options.Header, options.Paramator);
}

std::string ListCaption(std::string_view path, std::int32_t lines, std::int32_t comments)
{
    std::string caption(path);
    caption += " - ";
    caption += std::to_string(lines);
    caption += " Line (Comment: ";
    caption += std::to_string(comments);
    caption += ')';
    return caption;
}

} // namespace tovrik
