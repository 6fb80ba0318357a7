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

/// Cuts one listing line into the pieces that fit across the printed page and appends them
/// to pieces, each a view into text: at most wrapWidth columns each (a double-byte character
/// takes two, and each piece holds at least one character). Unknown metrics leave the line
/// whole. The caller puts indent spaces in front of the pieces after the first.
void WrapLine(const PrinterMetrics &metrics, const OptionSettings &options, std::string_view text,
              int indent, int extra, std::vector<std::string_view> &pieces);

} // namespace tovrik
