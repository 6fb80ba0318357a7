#pragma once
// Folding one listing line to the printed page's width.

#include "core/programstate.h"
#include "core/text/encoding.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// The columns between two tab stops, as the code view has them.
inline constexpr int kTabColumns = 8;
/// A fold looks this many columns back from the page's edge for a space or an operator.
inline constexpr int kFoldReach = 20;

/// Columns the character of n bytes at byte i of s takes: 2 for an East Asian wide one
/// (a double-byte character of a DBCS page, a wide UTF-8 one), else 1.
std::size_t charColumns(Encoding encoding, std::string_view s, std::size_t i, std::size_t n);

/// line with each tab replaced by the spaces up to the next stop, appended to out.
void expandTabs(Encoding encoding, std::string_view line, std::string &out);

/// The columns each piece of a folded line may take (at least 1), when the pieces after the
/// first are indented by indent spaces and extra columns are kept free; 0 when the metrics
/// are unknown.
int wrapWidth(const PrinterMetrics &metrics, const OptionSettings &options, int indent,
              int extra);

/// Cuts one listing line into the pieces that fit across the printed page and appends them
/// to pieces, each a view into text: at most wrapWidth columns each (a double-byte character
/// takes two, and each piece holds at least one character), cut after the last space or
/// operator within kFoldReach columns of the edge when there is one. Unknown metrics leave
/// the line whole. The caller puts the indent in front of the pieces after the first.
void WrapLine(const PrinterMetrics &metrics, const OptionSettings &options, std::string_view text,
              int indent, int extra, std::vector<std::string_view> &pieces,
              Encoding encoding = Encoding::Cp932);

} // namespace tovrik
