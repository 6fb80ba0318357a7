/*
 * Checks that a listing style comes back from the settings file as it was saved, and that whatever
 * the file lacks or misspells leaves the default in place. The first two cases write a small file
 * into a scratch folder, load it and compare the result with a whole style. The last case calls
 * the name parsers directly.
 */
#include "core/listing/listingstyle.h"
#include "core/settings/settingsfile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

TEST(ListingStyle, DefaultsWhenTheFileHasNoneAndRoundTripOtherwise)
{
    test::ScratchDir dir;
    const std::string path = dir.write("TOVRIK.INI", "[Option]\r\nListNo=1\r\n");
    EXPECT_EQ(loadListingStyle(path), ListingStyle{});
    EXPECT_EQ(loadListingStyle(""), ListingStyle{});

    ListingStyle s;
    s.pageHeader = false;
    s.numbers = ListingNumbers::Section;
    s.paper = PaperSize::B5;
    s.landscape = true;
    s.twoUp = true;
    s.colour = ListingColour::Mono;
    s.continueShort = true;
    s.textEncoding = Encoding::Utf8;
    test::RecordingReporter reporter;
    EXPECT_EQ(saveListingStyle(path, s, reporter), 0);
    EXPECT_EQ(loadListingStyle(path), s);
    // ListNo was in the file before the save, in a section the style does not own, so it must read
    // the same afterwards.
    EXPECT_EQ(readOwnSetting(path, kOptionSection, "ListNo"), "1");
}

TEST(ListingStyle, UnknownValuesKeepTheDefault)
{
    test::ScratchDir dir;
    const std::string path = dir.write(
        "TOVRIK.INI", "[Listing]\nNumbers=odd\nColour=pink\nPaper=A9\nTextEncoding=cp1252\n");
    EXPECT_EQ(loadListingStyle(path), ListingStyle{});
}

TEST(ListingStyle, NamesReadInAnyCase)
{
    EXPECT_EQ(paperSizeFromName("Letter"), PaperSize::Letter);
    EXPECT_EQ(listingColourFromName("MONO"), ListingColour::Mono);
    EXPECT_EQ(listingNumbersFromName("file"), ListingNumbers::File);
    EXPECT_FALSE(paperSizeFromName("").has_value());
    using TextEncoding = std::optional<std::optional<Encoding>>;
    // The outer optional is empty for an unknown name. The inner one is empty for "own", a known
    // name that selects no particular encoding.
    EXPECT_EQ(textEncodingFromName("OWN"), TextEncoding(std::optional<Encoding>()));
    EXPECT_EQ(textEncodingFromName("utf8"), TextEncoding(Encoding::Utf8));
    EXPECT_FALSE(textEncodingFromName("cp1252").has_value());
}

} // namespace
} // namespace tovrik
