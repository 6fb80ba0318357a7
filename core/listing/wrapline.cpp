#include "core/listing/wrapline.h"

#include "core/listing/listing.h"
#include "core/text/sjistext.h"

#include <algorithm>

namespace tovrik {

int wrapWidth(const PrinterMetrics &metrics, const OptionSettings &options, int indent,
              int extra)
{
    if (metrics.CharWidth <= 0 || metrics.PageWidth <= 0)
        return 0;
    const int columns = metrics.PageWidth / metrics.CharWidth;
    const int w = columns - (indent + extra + (options.ListNo ? kNumberFieldWidth : 0));
    return std::max(w, 1);
}

void WrapLine(const PrinterMetrics &metrics, const OptionSettings &options, std::string_view text,
              int indent, int extra, std::vector<std::string_view> &pieces)
{
    const int width = wrapWidth(metrics, options, indent, extra);
    // Unknown metrics: nothing to measure against, so the line stays whole.
    if (width == 0 || text.size() <= static_cast<std::size_t>(width)) {
        pieces.push_back(text);
        return;
    }
    const auto w = static_cast<std::size_t>(width);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t columns = 0;
        const std::size_t pieceStart = i;
        while (i < text.size()) {
            const std::size_t n = charBytesAt(text, i);
            // A piece takes at least one character, even a double-byte one wider than w.
            if (columns + n > w && i > pieceStart)
                break;
            columns += n;
            i += n;
        }
        pieces.push_back(text.substr(pieceStart, i - pieceStart));
    }
}

} // namespace tovrik
