#pragma once
// The printed page of a listing, drawn with QPainter on a printer or a PDF file.

#include "core/listing/pagelayout.h"

#include <QFont>
#include <QPainter>

class QPrinter;

namespace tovrik {

/// Draws each line at x = 0 in the printer font; positions are twips from the top of the
/// printable area.
class PrintSurface : public PageSurface
{
public:
    explicit PrintSurface(QPrinter &printer) : m_printer(printer) {}
    ~PrintSurface() override;

    int begin() override;
    int newPage() override;
    int drawText(double y, std::string_view text) override;
    int end() override;

private:
    QPrinter &m_printer;
    QPainter m_painter;
    QFont m_font;
    QFont m_quoteFont;
    double m_unitsPerTwip = 1;
    double m_ascent = 0;
};

} // namespace tovrik
