#pragma once
// Small helpers the windows share: code window slots and the font list.

#include <cstddef>
#include <string>
#include <vector>

namespace tovrik {

struct ProgramState;

/// The lowest slot (from 1) whose WindowSlotUsed flag is false; when all are taken,
/// one past the last slot, and the caller grows the array.
int NextFreeSlot(const ProgramState &state);

enum class Comparison { Text, Binary };

/// Sorts list[first..] ascending and stably; the elements below first stay where they are.
/// The UTF-8 names are compared as CP932 bytes: Binary byte by byte, Text ignoring letter
/// case as compareNamesNoCase does. Names whose CP932 forms cannot tell them apart (characters
/// CP932 lacks all become "?") are ordered by their UTF-8 bytes.
void SortStrings(std::vector<std::string> &list, std::size_t first, Comparison how);

/// FontNames: the families not starting with "@" (those are the vertical-writing
/// variants), then ＭＳ ゴシック and ＭＳ 明朝, all sorted in binary order.
void LoadFontNames(ProgramState &state, const std::vector<std::string> &displayFamilies);

} // namespace tovrik
