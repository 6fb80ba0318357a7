/*
 * Turns a ListingStyle into key and value text in the settings file and back. One table per enum
 * pairs each value with its text and serves both directions, so reading and writing can't drift
 * apart. Loading starts from the struct's defaults and replaces a field only when its key is
 * present and its text is recognised. Saving loads the file again first and writes just the fields
 * that differ, so a new field needs a key, a line in the load and a comparison in the save.
 */
#include "core/listing/listingstyle.h"

#include "core/settings/settingsfile.h"
#include "core/text/sjistext.h"

#include <array>
#include <utility>
#include <vector>

namespace tovrik {

namespace {

// Case is ignored, so "A4" finds the "a4" entry. An unknown name gives nullopt, which leaves the
// choice of fallback to the caller.
template <typename E, std::size_t N>
std::optional<E> byName(const std::array<std::pair<E, std::string_view>, N> &names,
                        std::string_view name)
{
    for (const auto &[value, text] : names)
        if (equalsNoCase(text, name))
            return value;
    return std::nullopt;
}

template <typename E, std::size_t N>
std::string_view nameOf(const std::array<std::pair<E, std::string_view>, N> &names, E value)
{
    for (const auto &[v, text] : names)
        if (v == value)
            return text;
    // A value missing from the table gets the first entry's text, so a table must not be empty and
    // its first entry doubles as the fallback.
    return names[0].second;
}

// These texts are what the file stores: after changing one, a file holding the old text loads as
// the default.
constexpr std::array<std::pair<ListingNumbers, std::string_view>, 2> kNumbers{{
    {ListingNumbers::File, "file"},
    {ListingNumbers::Section, "section"},
}};
constexpr std::array<std::pair<ListingColour, std::string_view>, 3> kColours{{
    {ListingColour::Always, "always"},
    {ListingColour::Never, "never"},
    {ListingColour::Mono, "mono"},
}};
constexpr std::array<std::pair<PaperSize, std::string_view>, 5> kPapers{{
    {PaperSize::A4, "a4"},
    {PaperSize::A3, "a3"},
    {PaperSize::B5, "b5"},
    {PaperSize::Letter, "letter"},
    {PaperSize::Legal, "legal"},
}};

constexpr const char *kHeaderKey = "Header";
constexpr const char *kNumbersKey = "Numbers";
constexpr const char *kPaperKey = "Paper";
constexpr const char *kLandscapeKey = "Landscape";
constexpr const char *kTwoUpKey = "TwoUp";
constexpr const char *kColourKey = "Colour";
constexpr const char *kContinueShortKey = "ContinueShort";
constexpr const char *kTextEncodingKey = "TextEncoding";

} // namespace

std::string_view listingNumbersName(ListingNumbers n) { return nameOf(kNumbers, n); }
std::optional<ListingNumbers> listingNumbersFromName(std::string_view name)
{
    return byName(kNumbers, name);
}
std::string_view listingColourName(ListingColour c) { return nameOf(kColours, c); }
std::optional<ListingColour> listingColourFromName(std::string_view name)
{
    return byName(kColours, name);
}
std::string_view paperSizeName(PaperSize p) { return nameOf(kPapers, p); }
std::optional<PaperSize> paperSizeFromName(std::string_view name) { return byName(kPapers, name); }

std::string_view textEncodingName(std::optional<Encoding> e)
{
    return e ? encodingName(*e) : "own";
}

// Two levels of optional keep two answers apart: an empty outer one means the name is not
// accepted, while an outer one holding an empty inner one means "own".
std::optional<std::optional<Encoding>> textEncodingFromName(std::string_view name)
{
    if (equalsNoCase(name, "own"))
        return std::optional<Encoding>();
    const auto e = encodingFromName(name);
    // An empty e equals neither constant, so an unknown name falls through to nullopt along with
    // any other encoding.
    if (e == Encoding::Utf8 || e == Encoding::Cp932)
        return std::optional<Encoding>(*e);
    return std::nullopt;
}

PaperMm paperMillimetres(PaperSize p)
{
    switch (p) {
    case PaperSize::A3: return {297, 420};
    case PaperSize::B5: return {182, 257}; // JIS B5, the B5 of Japanese offices
    case PaperSize::Letter: return {215.9, 279.4};
    case PaperSize::Legal: return {215.9, 355.6};
    // A4 leaves the switch for the return below, which also gives a value outside the enum a
    // usable size.
    case PaperSize::A4: break;
    }
    return {210, 297};
}

ListingStyle loadListingStyle(const std::string &settingsPath)
{
    ListingStyle s;
    if (settingsPath.empty())
        return s;
    const auto value = [&](const char *key) {
        return readSettingsValue(settingsPath, kListingSection, key);
    };
    // A missing key leaves the field at its default, and any non-zero result counts as on.
    const auto flag = [&](const char *key, bool &into) {
        if (const auto v = value(key))
            into = profileInt(*v, into ? 1 : 0) != 0;
    };
    flag(kHeaderKey, s.pageHeader);
    flag(kLandscapeKey, s.landscape);
    flag(kTwoUpKey, s.twoUp);
    flag(kContinueShortKey, s.continueShort);
    if (const auto v = value(kNumbersKey))
        s.numbers = listingNumbersFromName(*v).value_or(s.numbers);
    if (const auto v = value(kColourKey))
        s.colour = listingColourFromName(*v).value_or(s.colour);
    if (const auto v = value(kPaperKey))
        s.paper = paperSizeFromName(*v).value_or(s.paper);
    // For "own" value_or yields the empty inner optional, not the fallback, because the outer one
    // is set.
    if (const auto v = value(kTextEncodingKey))
        s.textEncoding = textEncodingFromName(*v).value_or(s.textEncoding);
    return s;
}

int saveListingStyle(const std::string &settingsPath, const ListingStyle &style,
                     Reporter &reporter)
{
    if (settingsPath.empty())
        return 0;
    // Only what changed, so a file that never had these keys keeps following the defaults.
    const ListingStyle before = loadListingStyle(settingsPath);
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // Going back to a default is a change too: with "a3" in the file and A4 in style, "a4" is
    // written out and the key stays.
    std::vector<std::pair<std::string, std::string>> values;
    if (style.pageHeader != before.pageHeader)
        values.emplace_back(kHeaderKey, flag(style.pageHeader));
    if (style.numbers != before.numbers)
        values.emplace_back(kNumbersKey, std::string(listingNumbersName(style.numbers)));
    if (style.paper != before.paper)
        values.emplace_back(kPaperKey, std::string(paperSizeName(style.paper)));
    if (style.landscape != before.landscape)
        values.emplace_back(kLandscapeKey, flag(style.landscape));
    if (style.twoUp != before.twoUp)
        values.emplace_back(kTwoUpKey, flag(style.twoUp));
    if (style.colour != before.colour)
        values.emplace_back(kColourKey, std::string(listingColourName(style.colour)));
    if (style.continueShort != before.continueShort)
        values.emplace_back(kContinueShortKey, flag(style.continueShort));
    if (style.textEncoding != before.textEncoding)
        values.emplace_back(kTextEncodingKey, std::string(textEncodingName(style.textEncoding)));
    // With no differences the file is not written at all, and the result is the same 0 as for a
    // save.
    if (values.empty())
        return 0;
    return writeOwnSettings(settingsPath, kListingSection, values, reporter);
}

} // namespace tovrik
