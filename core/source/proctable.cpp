/*
 * Stores entries as slots of offsets into one shared byte buffer, and compares, sorts, measures
 * and formats them. Adding an entry ends in append, which writes a slot and the bytes it points
 * at; reading one builds views back out of the two. Sorting therefore only rearranges slots.
 * AlignKinds has to run once the entries are in, because the width it stores is what callers pass
 * to the display functions.
 */
#include "core/source/proctable.h"

#include "core/programstate.h"
#include "core/text/sjistext.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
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
            // The shorter character is padded with 0, so when its one byte equals the other's lead
            // byte, it sorts first unless the trail byte is 0 too.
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
    // Everything so far was equal, so the name with bytes left sorts later: "ab" against "ABC"
    // gives -1.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

ProcTable::ProcTable(std::initializer_list<ProcEntry> entries)
{
    for (const ProcEntry &e : entries)
        push_back(e);
}

ProcEntry ProcTable::operator[](std::size_t i) const
{
    // With at 10, kind 4 and name 3, the views start at 10, 14 and 17. They point into m_bytes, so
    // an append that moves the buffer leaves them dangling.
    const Slot &s = m_slots[i];
    const char *at = m_bytes.data() + s.at;
    return {{at, s.kind}, {at + s.kind, s.name}, {at + s.kind + s.name, s.params}};
}

void ProcTable::append(std::string_view kind, std::string_view name, std::string_view params)
{
    const std::size_t total = kind.size() + name.size() + params.size();
    // Slots hold 32-bit offsets and lengths, so a larger buffer would wrap them silently.
    if (m_bytes.size() + total > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("procedure table");
    // Made before the bytes move, so that a failure leaves the table as it was.
    m_slots.push_back({static_cast<std::uint32_t>(m_bytes.size()),
                       static_cast<std::uint32_t>(kind.size()),
                       static_cast<std::uint32_t>(name.size()),
                       static_cast<std::uint32_t>(params.size())});
    try {
        // Growing here, inside the try, means the inserts below fit the capacity and cannot fail
        // halfway through an entry.
        if (m_bytes.size() + total > m_bytes.capacity())
            m_bytes.reserve(std::max(m_bytes.size() + total, m_bytes.capacity() * 2));
    } catch (...) {
        m_slots.pop_back();
        throw;
    }
    for (const std::string_view part : {kind, name, params})
        m_bytes.insert(m_bytes.end(), part.begin(), part.end());
}

void ProcTable::push_back(const ProcEntry &entry)
{
    append(entry.Kind, entry.Name, entry.Params);
}

void ProcTable::pushHeader(std::string_view line, std::size_t nameAt, std::size_t paramsAt)
{
    // Needs nameAt <= paramsAt <= line.size(), which entryLine ensures for the scan. "Sub Foo(x)"
    // with 4 and 7 splits into "Sub ", "Foo" and "(x)".
    append(line.substr(0, nameAt), line.substr(nameAt, paramsAt - nameAt), line.substr(paramsAt));
}

void ProcTable::reserve(std::size_t entries, std::size_t bytes)
{
    m_slots.reserve(entries);
    m_bytes.reserve(bytes);
}

void ProcTable::clear()
{
    // Capacity, kindWidth and encoding survive; the scan relies on this, as it sets encoding
    // before it clears the table.
    m_slots.clear();
    m_bytes.clear();
}

void ProcTable::assign(std::size_t count, const ProcEntry &entry)
{
    clear();
    for (std::size_t i = 0; i < count; ++i)
        push_back(entry);
}

void ProcTable::shrink_to_fit()
{
    m_slots.shrink_to_fit();
    m_bytes.shrink_to_fit();
}

bool ProcTable::operator==(const ProcTable &other) const
{
    // Compares the text of the entries, not their slots, so differing buffer layouts can still be
    // equal.
    return std::equal(begin(), end(), other.begin(), other.end());
}

void SortProcTable(ProcTable &table)
{
    // A stable merge sort gives the exchange sort's order without its quadratic time. It
    // sorts positions, not entries, so that its buffer costs a few bytes per entry; the
    // entries then move into place along the cycles of the order. Their bytes stay put.
    const std::size_t n = table.size();
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    // The comparison reads names through the slots, so no slot may move until the order is
    // complete.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
        return compareNamesNoCase(table[x].Name, table[y].Name) < 0;
    });
    auto &slots = table.m_slots;
    // Marks a position already settled; it cannot be mistaken for an index while the table has
    // fewer than 2^32 entries.
    constexpr std::uint32_t placed = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        if (order[i] == placed || order[i] == i) {
            order[i] = placed;
            continue;
        }
        // Names C, A, B give the order 1, 2, 0: C is held, A moves to 0, B to 1, and C lands in 2,
        // where the cycle closes.
        const ProcTable::Slot held = slots[i];
        std::size_t j = i;
        while (order[j] != i) {
            const std::size_t from = order[j];
            slots[j] = slots[from];
            order[j] = placed;
            j = from;
        }
        slots[j] = held;
        order[j] = placed;
    }
}

void AlignKinds(ProcTable &table)
{
    std::size_t width = 0;
    for (const auto &e : table) {
        const std::size_t n = Len(table.encoding, e.Kind);
        // Kinds of 4, 8 and 70 characters give a width of 8; if none is within the limit, it is 0.
        if (n <= kAlignedKindLimit)
            width = std::max(width, n);
    }
    table.kindWidth = width;
}

std::string alignedKind(const ProcEntry &entry, std::size_t width)
{
    // A blank kind gets no padding, so pseudo-entry names start at the left edge instead of in the
    // name column.
    if (Trim(entry.Kind).empty())
        return std::string(entry.Kind);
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
