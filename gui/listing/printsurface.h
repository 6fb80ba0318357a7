#pragma once
// The printed page of a listing, drawn with QPainter on a printer or a PDF file.

#include "core/files/safefile.h"
#include "core/listing/pagelayout.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include <string>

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
    using PageSurface::drawText;
    int drawText(double y, std::string_view utf8, std::span<const InkRun> runs) override;
    int end() override;

private:
    QPrinter &m_printer;
    QPainter m_painter;
    QFont m_font;
    QFont m_quoteFont;
    double m_unitsPerTwip = 1;
    double m_ascent = 0;
};

/// An A4 PDF file of the printer's layout. It is made in an unnamed scratch file (nothing is
/// left behind, however the program ends) and then given its name, so an old file of that
/// name stays whole until the new one is complete.
class PdfFileSurface : public PageSurface
{
public:
    /// keepPartial: a run that stops early still saves its pages, as a printer prints them.
    PdfFileSurface(std::string target, bool keepPartial);

    int begin() override;
    int newPage() override { return m_pages.newPage(); }
    using PageSurface::drawText;
    int drawText(double y, std::string_view utf8, std::span<const InkRun> runs) override
    {
        return m_pages.drawText(y, utf8, runs);
    }
    int end() override;
    void abort() override;

private:
    std::string m_target;
    bool m_keepPartial;
    PrivateTempFile m_scratch;
    QPrinter m_printer;
    PrintSurface m_pages;
};

} // namespace tovrik
