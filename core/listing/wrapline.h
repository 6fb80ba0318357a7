#pragma once
// Folding one listing line to the printed page's width.

#include "core/programstate.h"

#include <string_view>
#include <vector>

namespace tovrik {

/// The columns each piece of a folded line may take (at least 1), when the pieces after the
/// first are indented by indent spaces and extra columns are kept free; 0 when the metrics
/// are unknown.
int wrapWidth(const PrinterMetrics &metrics, const OptionSettings &options, int indent,
              int extra);

/// Cuts text into pieces of at most width columns (a double-byte character takes two, and
/// each piece holds at least one character) and appends them to pieces. Width 0 leaves the
/// text whole.
void foldLine(std::string_view text, int width, std::vector<std::string_view> &pieces);

/// One listing line cut into the pieces that fit across the printed page, each a view into
/// text; the caller puts indent spaces in front of the pieces after the first.
std::vector<std::string_view> WrapLine(const PrinterMetrics &metrics,
                                       const OptionSettings &options, std::string_view text,
                                       int indent, int extra);

} // namespace tovrik
