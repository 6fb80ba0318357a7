#include "core/listing/wrapline.h"

#include "core/listing/listing.h"
#include "core/programstate.h"
#include "core/text/sjistext.h"

#include <algorithm>

namespace tovrik {

int wrapWidth(const ProgramState &state, int indent, int extra)
{
    if (state.printer.CharWidth <= 0 || state.printer.PageWidth <= 0)
        return 0;
    const int columns = state.printer.PageWidth / state.printer.CharWidth;
    const int w = columns - (indent + extra + (state.options.ListNo ? kNumberFieldWidth : 0));
    return std::max(w, 1);
}

std::string WrapLine(const ProgramState &state, std::string_view text, std::int16_t indent,
                     std::int16_t extra, std::size_t &pieces)
{
    pieces = 1;
    const int w = wrapWidth(state, indent, extra);
    // Unknown metrics: nothing to measure against, so the line stays whole.
    if (w == 0 || text.size() <= static_cast<std::size_t>(w))
        return std::string(text);

    const std::string continuation = "\r\n" + std::string(std::max<int>(indent, 0), ' ');
    std::string out;
    out.reserve(text.size() + text.size() / static_cast<std::size_t>(w) * continuation.size());
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < text.size()) {
        if (count > 0)
            out += continuation;
        std::size_t columns = 0;
        const std::size_t pieceStart = i;
        while (i < text.size()) {
            const std::size_t n = charBytesAt(text, i);
            // A piece takes at least one character, even a double-byte one wider than w.
            if (columns + n > static_cast<std::size_t>(w) && i > pieceStart)
                break;
            columns += n;
            i += n;
        }
        out.append(text.substr(pieceStart, i - pieceStart));
        ++count;
    }
    pieces = count;
    return out;
}

} // namespace tovrik
