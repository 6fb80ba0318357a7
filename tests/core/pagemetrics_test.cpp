#include "core/listing/pagemetrics.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tovrik {
namespace {

struct PageCase
{
    const char *name;
    PaperSize paper;
    bool landscape;
    bool twoUp;
    int width; ///< twips: (points of the paper - 2 x 29) x 20
    int height;
};
std::ostream &operator<<(std::ostream &out, const PageCase &c)
{
    return out << c.name;
}

class ListingPage : public testing::TestWithParam<PageCase>
{
};

TEST_P(ListingPage, IsThePaperLessTheMarginsInTwips)
{
    const PageCase &c = GetParam();
    ListingStyle style;
    style.paper = c.paper;
    style.landscape = c.landscape;
    style.twoUp = c.twoUp;
    const PrinterMetrics m = listingPageMetrics(style, 9);
    EXPECT_EQ(m.PageWidth, c.width);
    EXPECT_EQ(m.PageHeight, c.height);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Papers, ListingPage, testing::Values(
    PageCase{"a4", PaperSize::A4, false, false, 10740, 15680},       // 595 x 842 pt
    PageCase{"a4_landscape", PaperSize::A4, true, false, 15680, 10740},
    // Two-up lays out the upright page whatever the orientation says; the sheet turns.
    PageCase{"a4_two_up", PaperSize::A4, false, true, 10740, 15680},
    PageCase{"a4_two_up_landscape", PaperSize::A4, true, true, 10740, 15680},
    PageCase{"a3", PaperSize::A3, false, false, 15680, 22660},       // 842 x 1191 pt
    PageCase{"jis_b5", PaperSize::B5, false, false, 9160, 13420},    // 516 x 729 pt
    PageCase{"letter", PaperSize::Letter, false, false, 11080, 14680},
    PageCase{"legal_landscape", PaperSize::Legal, true, false, 19000, 11080}));
// clang-format on

struct CellCase
{
    int fontPoints;
    int width;
    int height;
};
std::ostream &operator<<(std::ostream &out, const CellCase &c)
{
    return out << c.fontPoints << " pt";
}

class ListingCell : public testing::TestWithParam<CellCase>
{
};

TEST_P(ListingCell, ScalesTheNinePointCell)
{
    const CellCase &c = GetParam();
    const PrinterMetrics m = listingPageMetrics({}, c.fontPoints);
    EXPECT_EQ(m.CharWidth, c.width);
    EXPECT_EQ(m.CharHeight, c.height);
}

// 90 x 193.63 twips at 9 pt, a font of 150 pixels at 1200 dpi; 7 pt is 117 pixels (116.7),
// so 70.2 twips, rounded up. Sizes out of reach (a hand-edited file) are held to 6 to 36,
// and 0 or below, which the settings file gives for a value it cannot read, is 9.
INSTANTIATE_TEST_SUITE_P(Sizes, ListingCell,
                         testing::Values(CellCase{9, 90, 194}, CellCase{12, 120, 258},
                                         CellCase{7, 71, 151}, CellCase{8, 80, 172},
                                         CellCase{6, 60, 129}, CellCase{36, 360, 775},
                                         CellCase{5, 60, 129}, CellCase{32767, 360, 775},
                                         CellCase{0, 90, 194}, CellCase{-4, 90, 194}));

TEST(PlacePages, OnePageIsDrawnAsItIs)
{
    const PagePlacement p = placePages(15680, 10740, 15680, 10740, 580, false);
    EXPECT_EQ(p.scale, 1);
    EXPECT_EQ(p.left[0], 0);
    EXPECT_EQ(p.top, 0);
}

// Two upright pages on each landscape sheet: alike in scale, apart by the gutter, within
// the sheet and centred on it.
TEST(PlacePages, TwoUpPagesFitSideBySide)
{
    for (const PaperSize paper :
         {PaperSize::A4, PaperSize::A3, PaperSize::B5, PaperSize::Letter, PaperSize::Legal}) {
        SCOPED_TRACE(paperSizeName(paper));
        ListingStyle style;
        style.paper = paper;
        style.twoUp = true;
        const PrinterMetrics page = listingPageMetrics(style, 9);
        const PaperPoints sheet = sheetPoints(style);
        const double width = (sheet.width - 2 * kPdfMarginPoints) * 20.0;
        const double height = (sheet.height - 2 * kPdfMarginPoints) * 20.0;
        const double gutter = kTwoUpGutterPoints * 20.0;
        const PagePlacement p =
            placePages(width, height, page.PageWidth, page.PageHeight, gutter, true);
        const double w = page.PageWidth * p.scale;
        const double h = page.PageHeight * p.scale;
        EXPECT_GT(p.scale, 0.5);
        EXPECT_LT(p.scale, 1);
        EXPECT_NEAR(p.left[1] - (p.left[0] + w), gutter, 1e-6);
        EXPECT_NEAR(p.left[0], width - (p.left[1] + w), 1e-6);
        EXPECT_NEAR(p.top, height - (p.top + h), 1e-6);
        EXPECT_GE(p.left[0], 0);
        EXPECT_GE(p.top, 0);
        // One side fills the sheet.
        EXPECT_TRUE(std::abs(p.left[0]) < 1e-6 || std::abs(p.top) < 1e-6);
    }
}

} // namespace
} // namespace tovrik
