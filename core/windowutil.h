#pragma once
// Small helpers the windows share: code window slots and the font list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovrik {


/// Windows by slot, counted from 1. A slot is taken while it holds a window (a value that
/// tests true, such as a pointer that is cleared when its window goes) and free otherwise,
/// so the flags and the windows can never disagree.
template <typename Window> class SlotTable
{
public:
    /// The lowest free slot; when all are taken, one past the last, which put() grows to.
    int NextFreeSlot() const
    {
        for (std::size_t i = 1; i < m_windows.size(); ++i) {
            if (!m_windows[i])
                return static_cast<int>(i);
        }
        return static_cast<int>(m_windows.size() > 1 ? m_windows.size() : 1);
    }
    /// Puts w in slot (from 1), growing the table to it.
    void put(int slot, Window w)
    {
        if (slot < 1)
            return;
        const auto index = static_cast<std::size_t>(slot);
        if (index >= m_windows.size())
            m_windows.resize(index + 1);
        m_windows[index] = std::move(w);
    }
    /// The window in slot, or an empty value for a free or unknown slot.
    Window at(int slot) const
    {
        if (slot < 1 || static_cast<std::size_t>(slot) >= m_windows.size())
            return Window{};
        return m_windows[static_cast<std::size_t>(slot)];
    }
    bool isUsed(int slot) const { return static_cast<bool>(at(slot)); }
    /// The highest slot there is; 1 at start-up.
    int upperBound() const { return static_cast<int>(m_windows.size()) - 1; }
    /// Back to the start-up state: the single slot 1, free.
    void reset() { m_windows.assign(2, Window{}); }

private:
    std::vector<Window> m_windows = std::vector<Window>(2);
};

/// The font the windows and listings use until the options choose another: fixed pitch, so
/// that columns line up.
inline constexpr const char *kDefaultFontName = "ＭＳ ゴシック";
inline constexpr double kDefaultFontPoints = 9;

enum class Comparison { Text, Binary };

/// Sorts list[first..] ascending and stably; the elements below first stay where they are.
/// The UTF-8 names are compared as CP932 bytes: Binary byte by byte, Text ignoring letter
/// case as compareNamesNoCase does. Names whose CP932 forms cannot tell them apart (characters
/// CP932 lacks all become "?") are ordered by their UTF-8 bytes.
void SortStrings(std::vector<std::string> &list, std::size_t first, Comparison how);

/// FontNames: the families not starting with "@" (those are the vertical-writing
/// variants), then ＭＳ ゴシック and ＭＳ 明朝, all sorted in binary order. Each family is
/// listed once, without the foundry that a font database may add ("C059 [urw]" is "C059").
std::vector<std::string> LoadFontNames(const std::vector<std::string> &displayFamilies);

/// A font family as people know it: name without a trailing " [foundry]".
std::string familyWithoutFoundry(const std::string &name);

/// index kept within a font list of fontCount names (0 for an empty list).
std::int16_t fontIndexWithin(long long index, std::size_t fontCount);

/// The option font of a first start, so that columns line up: ＭＳ ゴシック when the list
/// has it, else fixedFamily (the system's fixed-pitch family), else the first font.
std::int16_t defaultFontIndex(const std::vector<std::string> &fontNames,
                              const std::string &fixedFamily);

} // namespace tovrik
