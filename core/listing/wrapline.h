#pragma once
// Folding one listing line to the printed page's width.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

struct ProgramState;

/// Cuts one listing line into pieces that fit across the printed page, counting columns
/// (a double-byte character takes two). Continuation pieces follow CR LF and indent spaces.
std::string WrapLine(const ProgramState &state, std::string_view text, std::int16_t indent,
                     std::int16_t extra, std::size_t &pieces);

/// The columns WrapLine allows each piece (at least 1); 0 when the metrics are unknown.
int wrapWidth(const ProgramState &state, int indent, int extra);

} // namespace tovrik
