// The settings writer against the reader: whatever the old file holds, every option the save
// changed reads back, every other one reads as the old file had it, and every other line of
// the old file is still there, in order. The program's reader sees both files as a second
// reader (SimpleIni) does, and that one sees nothing change but the keys the save wrote.

#include "core/programstate.h"
#include "core/settings/optionrules.h"
#include "core/settings/settingsfile.h"
#include "core/text/utilities.h"
#include "fuzzsupport.h"
#include "tests/support/profilereference.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

using namespace tovrik;

namespace {

/// The keys a save writes: the ten options and the chosen font's family.
constexpr std::array<std::string_view, 11> kKeys{
    "Header",  "Paramator", "ProcSort",    "ListNo",      "ProcPage",     "OutputDev",
    "TMargin", "LMargin",   "UseFontName", "UseFontSize", "UseFontFamily"};

/// Whether a save changed each of the ten options (kKeys order), memory before against after.
using Changed = bool (*)(const OptionSettings &, const OptionSettings &);
template<auto Member>
bool differs(const OptionSettings &a, const OptionSettings &b)
{
    return a.*Member != b.*Member;
}
constexpr std::array<Changed, 10> kOptions{
    differs<&OptionSettings::Header>,      differs<&OptionSettings::Paramator>,
    differs<&OptionSettings::ProcSort>,    differs<&OptionSettings::ListNo>,
    differs<&OptionSettings::ProcPage>,    differs<&OptionSettings::OutputDev>,
    differs<&OptionSettings::TMargin>,     differs<&OptionSettings::LMargin>,
    differs<&OptionSettings::UseFontName>, differs<&OptionSettings::UseFontSize>};

/// A number as a user may type it, and the value a reader of the file must get from it.
struct TypedNumber
{
    std::string text;
    std::int16_t readsAs;
};

TypedNumber typedNumber(FuzzedDataProvider &input, int defaultValue)
{
    const int n = input.ConsumeIntegralInRange<int>(-40000, 40000);
    const auto clipped = static_cast<std::int16_t>(std::clamp(n, -32768, 32767));
    const std::string digits = std::to_string(n);
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        return {"", static_cast<std::int16_t>(defaultValue)};
    case 1:
        return {"  " + digits, clipped};
    case 2:
        return {digits + ".5", clipped};
    case 3:
        return {digits + " mm", clipped};
    default:
        return {digits, clipped};
    }
}

/// Lines as a profile reader cuts them: at CR LF, LF or a lone CR.
std::vector<std::string_view> profileLines(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        out.push_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size())
            pos += text.substr(pos, 2) == "\r\n" ? 2 : 1;
    }
    return out;
}

std::string_view trimmed(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool sameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

/// The section a header line opens, or nothing for any other line.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    const std::string_view t = trimmed(line);
    const std::size_t close = t.find(']');
    if (!t.starts_with('[') || close == std::string_view::npos)
        return std::nullopt;
    return trimmed(t.substr(1, close - 1));
}

/// The option key a line sets, or nothing.
std::optional<std::string_view> optionKeyOf(std::string_view line)
{
    const std::string_view t = trimmed(line);
    const std::size_t eq = t.find('=');
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[' || eq == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = trimmed(t.substr(0, eq));
    for (std::string_view k : kKeys) {
        if (sameNoCase(name, k))
            return name;
    }
    return std::nullopt;
}

/// The old lines, in order, in the new text: the same, or an option line of the Option
/// section with a new value; what is new is an option line, the section's header, a "]"
/// guard line, or blank. From the first NUL on, which no reader sees, the text is the same
/// to the byte; the lines are those before it, where the part of the NUL's line a reader
/// sees counts as a line of its own (the options may go in front of the NUL).
void checkOtherLinesKept(std::string_view oldText, std::string_view newText)
{
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    TOVRIK_FUZZ_CHECK(oldText.starts_with(kBom) == newText.starts_with(kBom));
    if (oldText.starts_with(kBom)) {
        oldText.remove_prefix(kBom.size());
        newText.remove_prefix(kBom.size());
    }
    const std::size_t oldNul = std::min(oldText.find('\0'), oldText.size());
    const std::size_t newNul = std::min(newText.find('\0'), newText.size());
    TOVRIK_FUZZ_CHECK(oldText.substr(oldNul) == newText.substr(newNul));
    oldText = oldText.substr(0, oldNul);
    newText = newText.substr(0, newNul);
    const auto oldLines = profileLines(oldText);
    std::vector<bool> inOption;
    bool in = false;
    for (std::size_t i = 0; i < oldLines.size(); ++i) {
        std::string header(oldLines[i]);
        if (trimmed(header) == "[") {
            // A "[" alone takes the next line that is not blank as its name.
            std::size_t k = i + 1;
            while (k < oldLines.size() && trimmed(oldLines[k]).empty())
                ++k;
            if (k < oldLines.size()) {
                header += trimmed(oldLines[k]);
                for (; i < k; ++i)
                    inOption.push_back(in);
            }
        }
        if (const auto s = sectionOf(header))
            in = sameNoCase(*s, kOptionSection);
        inOption.push_back(in);
    }
    std::size_t j = 0;
    for (std::string_view l : profileLines(newText)) {
        if (j < oldLines.size() && l == oldLines[j]) {
            ++j;
            continue;
        }
        const auto key = optionKeyOf(l);
        if (key && j < oldLines.size() && inOption[j]) {
            const auto oldKey = optionKeyOf(oldLines[j]);
            if (oldKey && sameNoCase(*oldKey, *key)) {
                ++j;
                continue;
            }
        }
        // "]" is the guard the writer puts after a "[" whose "]" is missing.
        TOVRIK_FUZZ_CHECK(key || trimmed(l).empty() || l == "[Option]" || l == "]");
    }
    TOVRIK_FUZZ_CHECK(j == oldLines.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    OptionTexts texts;
    texts.Header = input.ConsumeBool();
    texts.Paramator = input.ConsumeBool();
    texts.ProcSort = input.ConsumeBool();
    texts.ListNo = input.ConsumeBool();
    texts.ProcPage = input.ConsumeBool();
    texts.OutputDev = input.ConsumeBool();
    texts.UseFontName = input.ConsumeIntegralInRange<int>(-2, 5);
    const TypedNumber top = typedNumber(input, 0);
    const TypedNumber left = typedNumber(input, 0);
    const TypedNumber fontSize = typedNumber(input, 9);
    texts.TMargin = top.text;
    texts.LMargin = left.text;
    texts.UseFontSize = fontSize.text;
    const std::string oldText = input.ConsumeRemainingBytesAsString();

    ProgramState state;
    state.FontNames = {"A", "B", "C", "D"};
    state.SettingsPath = fuzz::inputFile("TOVRIK.INI", oldText);
    test::RecordingReporter ignored; // margins past the page, said on reading
    const OptionSettings old =
        LoadSettings(state.SettingsPath, state.FontNames, state.printer, ignored);

    // The save starts from the defaults: what it changes is what differs from them.
    test::RecordingReporter reporter;
    TOVRIK_FUZZ_CHECK(SaveSettings(state.SettingsPath, state.FontNames, texts, state.options,
                                   reporter) == 0);
    TOVRIK_FUZZ_CHECK(reporter.messages.empty());
    const OptionSettings defaults;
    const OptionSettings &saved = state.options;

    const OptionSettings o =
        LoadSettings(state.SettingsPath, state.FontNames, state.printer, ignored);
    auto expect = [&](auto member, auto typedValue) {
        return saved.*member != defaults.*member ? typedValue : old.*member;
    };
    auto fitted = [&](MarginSide side, int mm) {
        return marginAllowed(state.printer, side, mm) ? mm : 0;
    };
    TOVRIK_FUZZ_CHECK(o.Header == expect(&OptionSettings::Header, texts.Header));
    TOVRIK_FUZZ_CHECK(o.Paramator == expect(&OptionSettings::Paramator, texts.Paramator));
    TOVRIK_FUZZ_CHECK(o.ProcSort == expect(&OptionSettings::ProcSort, texts.ProcSort));
    TOVRIK_FUZZ_CHECK(o.ListNo == expect(&OptionSettings::ListNo, texts.ListNo));
    TOVRIK_FUZZ_CHECK(o.ProcPage == expect(&OptionSettings::ProcPage, texts.ProcPage));
    TOVRIK_FUZZ_CHECK(o.OutputDev == expect(&OptionSettings::OutputDev, texts.OutputDev));
    TOVRIK_FUZZ_CHECK(o.UseFontName == expect(&OptionSettings::UseFontName, saved.UseFontName));
    TOVRIK_FUZZ_CHECK(o.TMargin ==
                      fitted(MarginSide::Top, expect(&OptionSettings::TMargin, top.readsAs)));
    TOVRIK_FUZZ_CHECK(o.LMargin ==
                      fitted(MarginSide::Left, expect(&OptionSettings::LMargin, left.readsAs)));
    TOVRIK_FUZZ_CHECK(o.UseFontSize == expect(&OptionSettings::UseFontSize, fontSize.readsAs));

    std::ifstream in(state.SettingsPath, std::ios::binary);
    const std::string newText{std::istreambuf_iterator<char>(in), {}};
    checkOtherLinesKept(oldText, newText);

    test::ProfileView before = test::referenceView(oldText);
    test::ProfileView after = test::referenceView(newText);
    TOVRIK_FUZZ_CHECK(test::programView(oldText) == before);
    TOVRIK_FUZZ_CHECK(test::programView(newText) == after);
    // A key the save changed, or one the old file lacked, is written; the others stay as
    // they were. UseFontFamily goes with UseFontName, and stands in for it in the old file.
    auto nameOf = [](std::string_view key) {
        return std::make_pair(std::string("option"), test::foldedName(key));
    };
    const bool familyWas = !before[nameOf("UseFontFamily")].empty();
    bool fontWritten = false;
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const auto name = nameOf(kKeys[i]);
        const bool isFont = kKeys[i] == "UseFontName";
        const bool present = !before[name].empty() || (isFont && familyWas);
        const bool written = kOptions[i](saved, defaults) || !present;
        fontWritten = fontWritten || (isFont && written);
        TOVRIK_FUZZ_CHECK(written ? !after[name].empty() : after[name] == before[name]);
        before.erase(name);
        after.erase(name);
    }
    const auto family = nameOf("UseFontFamily");
    TOVRIK_FUZZ_CHECK(fontWritten ? !after[family].empty() : after[family] == before[family]);
    before.erase(family);
    after.erase(family);
    TOVRIK_FUZZ_CHECK(after == before);
    return 0;
}
