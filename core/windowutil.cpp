/*
 * Sorts name lists by their CP932 form, and builds and indexes the font list on top of that.
 * Sorting turns each string into a key holding both compared forms and the string itself, orders
 * the keys, then moves the strings back. The font list goes through the same sort, and an index
 * taken from it holds only for that list.
 */
#include "core/windowutil.h"

#include "core/text/codec.h"
#include "core/text/sjistext.h"
#include "core/source/proctable.h"

#include <algorithm>
#include <string_view>

namespace tovrik {

namespace {

struct SortKey
{
    std::string cp932;
    std::string tieBreak; ///< the UTF-8 name, letters folded for Text
    std::string value;
};

std::string foldAsciiCase(std::string s)
{
    for (char &c : s)
        c = asciiLower(c);
    return s;
}

} // namespace

void SortStrings(std::vector<std::string> &list, std::size_t first, Comparison how)
{
    // Also keeps the subtraction in reserve from wrapping when first lies past the end.
    if (first >= list.size())
        return;
    const bool text = how == Comparison::Text;
    std::vector<SortKey> keys;
    keys.reserve(list.size() - first);
    for (std::size_t i = first; i < list.size(); ++i) {
        std::string cp932 = utf8ToCp932(list[i]);
        // Folding the tie-break too keeps names that differ only in case equal, so they
        // stay in their order, while the whole remains a consistent ordering.
        std::string tieBreak = text ? foldAsciiCase(list[i]) : list[i];
        // The move comes last: both compared forms must be read from list[i] before it is emptied.
        keys.push_back({std::move(cp932), std::move(tieBreak), std::move(list[i])});
    }
    // std::string compares its bytes as unsigned char, which is the binary order wanted.
    std::stable_sort(keys.begin(), keys.end(), [text](const SortKey &a, const SortKey &b) {
        const int c = text ? compareNamesNoCase(a.cp932, b.cp932) : a.cp932.compare(b.cp932);
        if (c != 0)
            return c < 0;
        return a.tieBreak < b.tieBreak;
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        list[first + i] = std::move(keys[i].value);
}

namespace {
const char *const kMsGothic = kDefaultFontName;
const char kMsMincho[] = "ＭＳ 明朝";
} // namespace

std::string familyWithoutFoundry(const std::string &name)
{
    if (!name.ends_with(']'))
        return name;
    // "C059 [urw]" has its " [" at 4, so the first four bytes remain. A name that starts with " ["
    // stays whole, as cutting it would leave nothing.
    const std::size_t open = name.rfind(" [");
    return open == std::string::npos || open == 0 ? name : name.substr(0, open);
}

std::vector<std::string> LoadFontNames(const std::vector<std::string> &displayFamilies)
{
    std::vector<std::string> names;
    names.reserve(displayFamilies.size() + 2);
    for (const auto &family : displayFamilies) {
        if (!family.starts_with('@'))
            names.push_back(familyWithoutFoundry(family));
    }
    names.emplace_back(kMsGothic);
    names.emplace_back(kMsMincho);
    SortStrings(names, 0, Comparison::Binary);
    // unique drops only neighbours, so the sort must come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::int16_t fontIndexWithin(long long index, std::size_t fontCount)
{
    // Signed before the subtraction, so one font gives 0. With 40000 fonts the cap is 32767, the
    // most the result type holds.
    const long long last = fontCount == 0 ? 0 : static_cast<long long>(fontCount) - 1;
    return static_cast<std::int16_t>(std::clamp<long long>(index, 0, std::min(last, 32767LL)));
}

std::int16_t defaultFontIndex(const std::vector<std::string> &fontNames,
                              const std::string &fixedFamily)
{
    // Tried in order of preference; an empty fixedFamily is passed over even if the list holds an
    // empty name.
    for (const std::string &wanted : {std::string(kMsGothic), fixedFamily}) {
        const auto hit = std::find(fontNames.begin(), fontNames.end(), wanted);
        if (!wanted.empty() && hit != fontNames.end())
            return fontIndexWithin(hit - fontNames.begin(), fontNames.size());
    }
    return 0;
}

} // namespace tovrik
