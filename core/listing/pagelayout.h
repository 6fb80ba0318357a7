#pragma once
// Lines on the printed page: where each goes, when a page is full, the gap between items.

#include "core/listing/listing.h"
#include "core/programstate.h"
#include "core/text/encoding.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// After each printed line the position moves a further CharHeight / LineGapDivisor: with
/// 4, a line takes the 1.25 CharHeight that the page capacity counts.
inline constexpr int LineGapDivisor = 4;
/// The gap between two items on one page counts as 2 lines of 1.25 CharHeight, which is
/// 2.5 CharHeight, or 10 advances of CharHeight / 4.
inline constexpr int ItemGapSteps = 10;

/// Page capacity in counted lines at a top margin of tMarginMm (below 0 counts as 0),
/// rounded to the nearest whole number with a half going to the even neighbour.
int LinesPerPage(const PrinterMetrics &metrics, int tMarginMm);

/// A place in the document the surface may bookmark: a member of a project listing (level
/// 0) or a section (level 1, under the member before it, or at the top for one file).
struct PageMark
{
    std::string titleUtf8;
    int level = 0;
};

/// Where the pages are drawn: a printer, a PDF file, a recording in tests.
class PageSurface
{
public:
    virtual ~PageSurface() = default;
    /// Opens the document; its first page is started by it.
    virtual int begin() = 0;
    virtual int newPage() = 0;
    /// One physical line of UTF-8 text at x = 0, its top y twips below the printable top.
    /// runs cover parts of it with their ink (the rest is Plain); no runs: all Plain.
    virtual int drawText(double y, std::string_view utf8, std::span<const InkRun> runs) = 0;
    int drawText(double y, std::string_view utf8) { return drawText(y, utf8, {}); }
    /// A bookmark at y on the current page.
    virtual void mark(double /*y*/, const PageMark & /*mark*/) {}
    /// The document's title (a PDF's Title), before begin.
    virtual void setTitle(std::string_view /*utf8*/) {}
    /// Closes the document: what has been drawn is printed.
    virtual int end() = 0;
    /// The run stopped early. A printer prints what it has; a file may rather keep the
    /// old one.
    virtual void abort() { end(); }
};

/// The printer's device steps: counts lines per page and breaks pages; heads each page,
/// titles each project member and bookmarks members and sections.
class PagedDevice : public ListingDevice
{
public:
    PagedDevice(const PrinterMetrics &metrics, const OptionSettings &options,
                PageSurface &surface);

    void prepareJob(const ListingJob &job) override { m_job = job; }
    int startJob() override;
    int prepareItem(const ListingItemInfo &item) override;
    /// An item that says nothing of itself, in the encoding set.
    int prepareItem();
    int emitLine(LinePieces pieces) override { return emitInkedLine(pieces, {}); }
    int emitInkedLine(LinePieces pieces, PieceInks inks) override;
    int endOfItem() override;
    int finishJob() override;
    void abortJob() override;
    std::unique_ptr<ListingDevice> pageCounter() const override;
    int pageCount() const override { return m_pages; }
    bool countsOnly() const override { return m_counting; }

    /// The encoding of the lines' bytes until an item says its own; the surface is given
    /// them as UTF-8.
    void setEncoding(Encoding encoding) { m_encoding = encoding; }

    int PageLine() const { return m_pageLine; }
    int linesPerPage() const { return m_linesPerPage; }
    double position() const { return m_y; }
    /// Pages that received something.
    int pagesUsed() const { return m_pages; }

private:
    void breakPage();
    void startPage();
    int inkPage();
    int drawPiece(std::string_view piece, std::span<const InkRun> runs);
    int drawTitle();
    /// Counted lines the page header takes at the head of each page.
    int headerLines() const { return m_job.pageHeader ? 2 : 0; }

    PrinterMetrics m_metrics;
    OptionSettings m_options;
    PageSurface &m_surface;
    ListingJob m_job;
    ListingItemInfo m_item;
    double m_top = 0;
    int m_pageLine = 1;
    int m_linesPerPage = 0;
    double m_y = 0;
    bool m_open = false;
    bool m_inked = false;   ///< the current page has something on it
    bool m_itemLines = false; ///< the current item has printed a line
    bool m_pending = false; ///< the next line starts a new sheet
    bool m_sectionMark = false; ///< the item's bookmark waits for its first line
    bool m_itemEnded = false;   ///< an item ended and its page break is still undecided
    bool m_titlePending = false; ///< a member's title waits for its first line
    bool m_counting = false;    ///< a counting pass: nothing is drawn
    int m_pages = 0;
    Encoding m_encoding = Encoding::Cp932;
    std::string m_utf8;
    std::vector<InkRun> m_runs;
};

} // namespace tovrik
