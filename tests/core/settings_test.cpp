/*
 * Runs the settings code against real files: how number texts convert, then loading, saving,
 * failing saves, the choice of path and several running copies. Most file tests build a Fixture,
 * so that folder, font list and recorded messages belong to one test alone; they save dialog texts
 * and compare the options in memory, the bytes on disk and what a fresh load makes of them. A
 * second profile reader judges the program's own reader and writer on malformed and random texts.
 * Tests that change the environment or a process limit put it back right after the call under
 * test.
 */
#include "core/programstate.h"
#include "core/settings/optionrules.h"
#include "core/settings/settingsfile.h"
#include "core/text/errors.h"
#include "core/text/utilities.h"
#include "tests/support/profilereference.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

namespace tovrik {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionSettings; moved into the unnamed namespace below, it would not be found and a failed
// comparison would no longer show the options by name. The six flags print as digits in a row:
// kTypedOptions shows as "flags 010101".
void PrintTo(const OptionSettings &o, std::ostream *out)
{
    *out << "{flags " << o.Header << o.Paramator << o.ProcSort << o.ListNo << o.ProcPage
         << o.OutputDev << ", TMargin " << o.TMargin << ", LMargin " << o.LMargin
         << ", UseFontName " << o.UseFontName << ", UseFontSize " << o.UseFontSize << "}";
}
} // namespace tovrik

using namespace tovrik;
namespace fs = std::filesystem;

namespace {

/// Joins lines with LF after each.
std::string lf(std::initializer_list<std::string_view> lines)
{
    std::string out;
    for (auto l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

using test::readBytes;

/// Everything in a folder except the given names: a leftover temporary file shows here.
std::vector<std::string> strayFiles(const fs::path &folder, std::vector<std::string> expected)
{
    // The error_code form keeps a folder that cannot be opened from throwing: the loop then has
    // nothing to visit and the result is empty. That happens in the folder_is_a_file failure,
    // where the parent path is a plain file. Directory order is unspecified, which does no harm as
    // long as callers compare with an empty list.
    std::vector<std::string> stray;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(folder, ec)) {
        const auto name = e.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            stray.push_back(name);
    }
    return stray;
}

/// Options nobody would choose, so a load that keeps old memory values shows.
OptionSettings stale()
{
    // Values go by position: the six flags, both margins, the font index, the font size. The font
    // index is 1 and not 77, so it stays a valid index into the three names of Fixture while still
    // differing from the default 0.
    return {false, false, false, false, false, false, 77, 77, 1, 77};
}

/// What the dialog shows after the user typed: used by most saving tests.
OptionTexts typed()
{
    // Each text takes another path through the conversion. "12mm" is 12 in memory and stays "12mm"
    // in the file; "10.5" is 10 in memory, the half going to the even number; " 10.5 " also loses
    // its blanks in the file, since the size is trimmed. Flags not set here keep the defaults of
    // OptionTexts, which kTypedSection records as 1.
    OptionTexts t;
    t.Header = false;
    t.ProcSort = false;
    t.ProcPage = false;
    t.TMargin = "12mm";
    t.LMargin = "10.5";
    t.UseFontName = 1;
    t.UseFontSize = " 10.5 ";
    return t;
}

/// The Option section as typed() writes it into a file that has none of the keys.
const std::string kTypedSection =
    lf({"[Option]", "Header=0", "Paramator=1", "ProcSort=0", "ListNo=1", "ProcPage=0",
        "OutputDev=1", "TMargin=12mm", "LMargin=10.5", "UseFontName=1", "UseFontSize=10.5",
        "UseFontFamily=Font B"});

// The memory side of typed(), as kTypedSection is its file side: a change to one of the three
// needs the other two changed with it. It is also what a later load must give, which works because
// 12mm and 10.5 come out as 12 and 10 both by rounding and by cutting off the fraction.
const OptionSettings kTypedOptions{false, true, false, true, false, true, 12, 10, 1, 10};

// One program's state with a folder of its own. The path is set but no file is written, so a test
// starts as a first run does unless it writes one itself. Tests that need a second program add a
// separate ProgramState with the same path and fonts.
struct Fixture
{
    test::ScratchDir dir;
    ProgramState state;
    test::RecordingReporter reporter;

    Fixture()
    {
        // Three names make 0 to 2 the valid font indexes. Rows elsewhere count on this: a stored
        // or chosen index of 7 becomes 2, and -1 becomes 0.
        state.FontNames = {"Font A", "Font B", "Font C"};
        state.SettingsPath = dir.path(kSettingsFileName);
    }
    std::string fileText() const { return readBytes(state.SettingsPath); }
    // Hands state.options over as the place where the new values go, and also as the values the
    // dialog started from: the tests with two copies need a text that still equals the old option
    // to leave a newer value in the file alone.
    int save(const OptionTexts &texts)
    {
        return SaveSettings(state.SettingsPath, state.FontNames, texts, state.options, reporter);
    }
};

// ---- Numbers ------------------------------------------------------------------------------

struct NumberCase
{
    // A view, not a copy: its characters must live until the tests have run. Literals do, and the
    // two long texts below are namespace-scope strings for the same reason.
    std::string_view text;
    double number;        ///< leadingNumber
    std::int16_t memory;  ///< what the dialog stores: the number rounded
    std::int16_t profile; ///< what a later start reads back from the file
};
// The suites here are instantiated without a name generator, so their rows are numbered only. This
// output is what tells which row failed; the other row types have their own operator for the same
// purpose.
std::ostream &operator<<(std::ostream &out, const NumberCase &c)
{
    return out << '"' << c.text << '"';
}

// One row goes through the two conversions a typed number meets: rounding when the dialog stores
// it, and the profile reader's cut when the file is read again.
class Numbers : public testing::TestWithParam<NumberCase>
{
};

TEST_P(Numbers, ConvertLikeTheDialogAndTheProfileReader)
{
    const auto &c = GetParam();
    // EXPECT_DOUBLE_EQ accepts values a few representable steps apart, and the largest finite
    // double is one step from infinity. The exact comparison makes sure that an overflowing text
    // really gives infinity.
    if (std::isinf(c.number))
        EXPECT_EQ(leadingNumber(c.text), c.number);
    else
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.number);
    // Halves go to the even neighbour: 10.5 gives 10, 11.5 gives 12 and -2.5 gives -2. Results
    // outside the 16-bit range stop at its ends, so 32767.5 stays 32767 and does not wrap round to
    // a negative number.
    EXPECT_EQ(roundHalfEvenToInt16(leadingNumber(c.text)), c.memory);
    // The 5 is the default handed in, and rows with an empty or blank text expect it back. A text
    // that holds something but no number, such as "abc", gives 0 instead. Fractions are cut, not
    // rounded: 11.5 gives 11 here but 12 in memory, and -3.5 gives -3 but -4.
    EXPECT_EQ(profileInt(c.text, 5), c.profile);
}

// A 1 with 400 zeros is 1e400, beyond the largest double of about 1.8e308, so the conversion has
// to end in infinity and the 16-bit results at 32767.
const std::string kHugeNumber = "1" + std::string(400, '0');
// This is 1e-401, below the smallest number a double can hold, so it must come out as plain 0 and
// not as an error.
const std::string kTinyNumber = "0." + std::string(400, '0') + "1";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, Numbers, testing::Values(
    NumberCase{"12", 12, 12, 12},
    NumberCase{"12mm", 12, 12, 12},
    NumberCase{"10.5", 10.5, 10, 10},
    NumberCase{"11.5", 11.5, 12, 11},
    NumberCase{"2.5", 2.5, 2, 2},
    NumberCase{"10.51", 10.51, 11, 10},
    NumberCase{"0.4", 0.4, 0, 0},
    NumberCase{"   7 ", 7, 7, 7},
    NumberCase{"\t8", 8, 8, 8},
    NumberCase{"-2.5", -2.5, -2, -2},
    NumberCase{"-3.5", -3.5, -4, -3},
    NumberCase{"+4", 4, 4, 4},
    NumberCase{".5", 0.5, 0, 0},
    NumberCase{"7.", 7, 7, 7},
    NumberCase{"1.2.3", 1.2, 1, 1},
    NumberCase{"5 6", 5, 5, 5},
    NumberCase{"1e3", 1, 1, 1},
    NumberCase{"0x10", 0, 0, 0},
    NumberCase{"abc", 0, 0, 0},
    NumberCase{"-", 0, 0, 0},
    NumberCase{"mm12", 0, 0, 0},
    NumberCase{"\xEF\xBC\x91\xEF\xBC\x92", 0, 0, 0}, // full-width digits are no number
    NumberCase{"", 0, 0, 5},                           // an empty value takes the default
    NumberCase{"   ", 0, 0, 5},
    NumberCase{"32767", 32767, 32767, 32767},
    NumberCase{"32767.5", 32767.5, 32767, 32767},
    NumberCase{"40000", 40000, 32767, 32767},
    NumberCase{"-32768", -32768, -32768, -32768},
    NumberCase{"-40000", -40000, -32768, -32768},
    NumberCase{"99999999999999999999", 1e20, 32767, 32767},
    NumberCase{kHugeNumber, HUGE_VAL, 32767, 32767},
    NumberCase{kTinyNumber, 0, 0, 0}));
// clang-format on

TEST(RoundHalfEven, NonNumbersDoNotOverflow)
{
    // Converting a NaN or an infinity to an integer type is undefined in C++, so these values have
    // to be sorted out before the conversion: NaN becomes 0, the infinities become the ends of the
    // range.
    EXPECT_EQ(roundHalfEvenToInt16(std::nan("")), 0);
    EXPECT_EQ(roundHalfEvenToInt16(HUGE_VAL), 32767);
    EXPECT_EQ(roundHalfEvenToInt16(-HUGE_VAL), -32768);
}

TEST(FormatMargin, NoLeadingZerosAndZeroShown)
{
    // A format that drops leading zeros can easily drop the only digit too; 0 must still show as
    // "0". shown() further down relies on this text being what an untouched dialog field holds.
    EXPECT_EQ(formatMargin(0), "0");
    EXPECT_EQ(formatMargin(7), "7");
    EXPECT_EQ(formatMargin(120), "120");
    EXPECT_EQ(formatMargin(-5), "-5");
    EXPECT_EQ(formatMargin(32767), "32767");
}

struct SampleCase
{
    std::string_view text;
    double points;
};
std::ostream &operator<<(std::ostream &out, const SampleCase &c)
{
    return out << '"' << c.text << '"';
}

// The rows fix the limits of the font sample. "0.5" rounds half to even to 0 and falls back to 9,
// while "0.6" rounds to 1 and gives 1. "10.5" keeps its fraction, so the result is not simply the
// rounded number. "1000" is capped at 400.
class SampleSize : public testing::TestWithParam<SampleCase>
{
};

TEST_P(SampleSize, NineUnlessTheTextGivesADrawableSize)
{
    EXPECT_DOUBLE_EQ(samplePointSize(GetParam().text), GetParam().points);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, SampleSize, testing::Values(
    SampleCase{"12", 12},
    SampleCase{"10.5", 10.5},
    SampleCase{"12pt", 12},
    SampleCase{"0", 9},
    SampleCase{"", 9},
    SampleCase{"abc", 9},
    SampleCase{"0.4", 9},
    SampleCase{"0.5", 9},
    SampleCase{"0.6", 1},
    SampleCase{"-5", 9},
    SampleCase{"1000", 400},
    SampleCase{"40000", 400}));
// clang-format on

// ---- Reading ------------------------------------------------------------------------------

struct LoadCase
{
    const char *name;
    std::optional<std::string> file; ///< nothing: no file at all
    // Written with designated initialisers, so members a row leaves out keep the defaults of
    // OptionSettings. The whole struct is compared, and a load that disturbs an option the row
    // does not name fails as well.
    OptionSettings expected;
    // Defaults to 0, so rows demand silence unless they say otherwise. The clipped row expects 2,
    // one for each margin; its font size, clipped to 32767, adds none.
    std::size_t messages = 0;
};
std::ostream &operator<<(std::ostream &out, const LoadCase &c)
{
    return out << c.name;
}

class Load : public testing::TestWithParam<LoadCase>
{
};

TEST_P(Load, ReadsTheTenKeysFromDefaultsUp)
{
    const auto &c = GetParam();
    Fixture f;
    // No file and an empty file are separate cases: nullopt writes nothing, so the path leads
    // nowhere, while an empty string creates a file of no bytes.
    if (c.file)
        f.dir.write(kSettingsFileName, *c.file);
    f.state.options = stale();
    // The font list takes part in the result. A stored family that is in the list, compared
    // exactly, wins over the stored index; otherwise the index counts, brought into the range of
    // the list. With "Font C" and index 0 the answer is 2, with "font c" it is 0.
    f.state.options =
        LoadSettings(f.state.SettingsPath, f.state.FontNames, f.state.printer, f.reporter);
    EXPECT_EQ(f.state.options, c.expected);
    EXPECT_EQ(f.reporter.messages.size(), c.messages);
}

// Every row starts from defaults; the rows name only what differs.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, Load, testing::Values(
    LoadCase{"no_file", std::nullopt, {}},
    LoadCase{"empty_file", "", {}},
    LoadCase{"only_other_sections", lf({"[Other]", "Header=0", "TMargin=5"}), {}},
    LoadCase{"flags_stored_as_0", lf({"[Option]", "Header=0", "OutputDev=0"}),
             {.Header = false, .OutputDev = false}},
    LoadCase{"any_nonzero_flag_is_on",
             lf({"[Option]", "Header=-1", "Paramator=2", "ProcSort=abc", "ListNo=0mm"}),
             {.ProcSort = false, .ListNo = false}},
    LoadCase{"names_in_other_case",
             lf({"[OPTION]", "header=0", "TMARGIN=7", "usefontsize=12"}),
             {.Header = false, .TMargin = 7, .UseFontSize = 12}},
    LoadCase{"blanks_around_names_and_values",
             lf({"  [ Option ]  ", "  TMargin  =  15  ", "\tLMargin\t=\t3"}),
             {.TMargin = 15, .LMargin = 3}},
    LoadCase{"values_as_typed", lf({"[Option]", "TMargin=12mm", "LMargin=10.5"}),
             {.TMargin = 12, .LMargin = 10}},
    // Clipped margins are past any page: 0, with a message each.
    LoadCase{"out_of_range_clipped",
             lf({"[Option]", "TMargin=40000", "LMargin=-40000", "UseFontSize=99999999999"}),
             {.UseFontSize = 32767}, 2},
    LoadCase{"font_past_list_is_last", lf({"[Option]", "UseFontName=7"}), {.UseFontName = 2}},
    LoadCase{"negative_font_is_first", lf({"[Option]", "UseFontName=-1"}), {}},
    LoadCase{"not_a_number_is_0", lf({"[Option]", "UseFontSize=abc"}), {.UseFontSize = 0}},
    LoadCase{"family_found_wins_over_index",
             lf({"[Option]", "UseFontName=0", "UseFontFamily=Font C"}), {.UseFontName = 2}},
    LoadCase{"family_alone", lf({"[option]", "usefontfamily = \"Font B\""}), {.UseFontName = 1}},
    LoadCase{"family_gone_index_kept",
             lf({"[Option]", "UseFontName=1", "UseFontFamily=Font Z"}), {.UseFontName = 1}},
    LoadCase{"family_empty_index_kept",
             lf({"[Option]", "UseFontName=2", "UseFontFamily="}), {.UseFontName = 2}},
    LoadCase{"family_compared_exactly",
             lf({"[Option]", "UseFontName=0", "UseFontFamily=font c"}), {}},
    LoadCase{"empty_values_take_defaults", lf({"[Option]", "Header=", "UseFontSize="}), {}},
    LoadCase{"first_of_repeated_keys", lf({"[Option]", "TMargin=3", "TMargin=4"}),
             {.TMargin = 3}},
    LoadCase{"crlf_and_byte_order_mark",
             "\xEF\xBB\xBF" + test::crlf({"[Option]", "TMargin=5", "ListNo=0"}),
             {.ListNo = false, .TMargin = 5}},
    LoadCase{"comments_are_no_keys",
             lf({";Header=0", "[Option]", "#ListNo=0", "; TMargin=9", "LMargin=4"}),
             {.LMargin = 4}},
    LoadCase{"one_pair_of_quotes_dropped",
             lf({"[Option]", "TMargin=\"5\"", "LMargin='6'", "UseFontSize=\"\""}),
             {.TMargin = 5, .LMargin = 6}}));
// clang-format on

TEST(LoadSettings, PathsWithoutAFileGiveDefaults)
{
    Fixture f;
    fs::create_directory(f.dir.path("folder"));
    f.dir.write("plain", "x");
    // Four ways to have nothing to read: no path at all, a folder in place of the file, a parent
    // folder that does not exist, and a parent that is a plain file. Only the options are
    // compared, so these cases say nothing about messages.
    for (const std::string &path :
         {std::string(), f.dir.path("folder"), f.dir.path("missing/TOVRIK.INI"),
          f.dir.path("plain/TOVRIK.INI")}) {
        SCOPED_TRACE(path);
        f.state.SettingsPath = path;
        f.state.options = stale();
        f.state.options =
            LoadSettings(f.state.SettingsPath, f.state.FontNames, f.state.printer, f.reporter);
        EXPECT_EQ(f.state.options, OptionSettings{});
    }
}

// ---- Writing ------------------------------------------------------------------------------

struct SaveCase
{
    const char *name;
    // Its absence also leaves the file to be created by the save, so the row shows the complete
    // text written from nothing.
    std::optional<std::string> before; ///< nothing: no file yet
    std::string after;
};
std::ostream &operator<<(std::ostream &out, const SaveCase &c)
{
    return out << c.name;
}

// Each row is a file before and after the same save of typed(), so differences between rows come
// from the old file's layout alone.
class Save : public testing::TestWithParam<SaveCase>
{
};

TEST_P(Save, ChangesOnlyTheTenKeys)
{
    const auto &c = GetParam();
    Fixture f;
    if (c.before)
        f.dir.write(kSettingsFileName, *c.before);

    EXPECT_EQ(f.save(typed()), err::None);
    EXPECT_TRUE(f.reporter.messages.empty());
    // Compared byte for byte, line ends included. For a file without a final line break,
    // kTypedSection.substr(9, size - 10) skips the 9 bytes of "[Option]" with its LF and drops the
    // last LF: the file gains the keys and still ends without a break.
    EXPECT_EQ(f.fileText(), c.after);
    EXPECT_EQ(f.state.options, kTypedOptions);
    // A save that leaves a temporary file behind would pass the checks above; it shows only in the
    // folder listing.
    EXPECT_EQ(strayFiles(f.dir.path(), {kSettingsFileName}), std::vector<std::string>{});

    // What was written reads back as what the dialog stored.
    ProgramState fresh;
    // Starts from a new state so that nothing the save left in f.state can stand in for a value
    // the file lacks. The font list must be the same, since the stored family is looked up in it.
    fresh.FontNames = f.state.FontNames;
    fresh.SettingsPath = f.state.SettingsPath;
    fresh.options = LoadSettings(fresh.SettingsPath, fresh.FontNames, fresh.printer, f.reporter);
    EXPECT_EQ(fresh.options, kTypedOptions);
}

// A file kept by hand: other sections, comments, spacing and a line that is no entry.
const std::string kHandEdited = R"(; TOVRIK settings
; kept by hand

[Window]
Left = 120
Top=80
not a key line
# a hash comment

[option]
; the header flag
header = 0
Extra=keep me
UseFontSize=12

[Last]
z=1
; trailing comment
)";

// Existing keys change in place, in their own spelling; the others follow the section's last
// key in table order.
const std::string kHandEditedSaved = R"(; TOVRIK settings
; kept by hand

[Window]
Left = 120
Top=80
not a key line
# a hash comment

[option]
; the header flag
header=0
Extra=keep me
UseFontSize=10.5
Paramator=1
ProcSort=0
ListNo=1
ProcPage=0
OutputDev=1
TMargin=12mm
LMargin=10.5
UseFontName=1
UseFontFamily=Font B

[Last]
z=1
; trailing comment
)";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, Save, testing::Values(
    SaveCase{"new_file", std::nullopt, kTypedSection},
    SaveCase{"empty_file", "", kTypedSection},
    SaveCase{"everything_else_kept", kHandEdited, kHandEditedSaved},
    SaveCase{"section_added_after_a_blank_line", lf({"[Other]", "a=1"}),
             lf({"[Other]", "a=1", ""}) + kTypedSection},
    SaveCase{"crlf_kept", test::crlf({"[Other]", "a=1", "[Option]", "TMargin=3"}),
             test::crlf({"[Other]", "a=1", "[Option]", "TMargin=12mm", "Header=0",
                         "Paramator=1", "ProcSort=0", "ListNo=1", "ProcPage=0", "OutputDev=1",
                         "LMargin=10.5", "UseFontName=1", "UseFontSize=10.5",
                         "UseFontFamily=Font B"})},
    SaveCase{"no_line_break_at_the_end", "[Option]\nExtra=1",
             "[Option]\nExtra=1\n" + kTypedSection.substr(9, kTypedSection.size() - 10)},
    SaveCase{"byte_order_mark_kept", "\xEF\xBB\xBF[Option]\n", "\xEF\xBB\xBF" + kTypedSection},
    // The reader stops at a NUL: the options go above the line holding it, which stays.
    SaveCase{"nul_byte_keeps_its_line_below_the_options",
             lf({"[Other]", "a=1", std::string_view("b\0c", 3), "[Option]", "Header=1"}),
             lf({"[Other]", "a=1", ""}) + kTypedSection +
                 lf({std::string_view("b\0c", 3), "[Option]", "Header=1"})},
    // Lone CR line breaks, but a new line before an LF ends with CR LF: a CR alone would
    // join that LF and the blank line would be gone.
    SaveCase{"lone_cr_breaks_keep_a_following_blank_line", "x\r[Option]\n\n[Last]\nz=1\n",
             "x\r[Option]\n" +
                 test::crlf({"Header=0", "Paramator=1", "ProcSort=0", "ListNo=1", "ProcPage=0",
                             "OutputDev=1", "TMargin=12mm", "LMargin=10.5", "UseFontName=1",
                             "UseFontSize=10.5", "UseFontFamily=Font B"}) +
                 "\n[Last]\nz=1\n"},
    SaveCase{"repeated_section_keys_stay_where_they_are",
             lf({"[Option]", "A=1", "[Other]", "b=2", "[Option]", "TMargin=3"}),
             lf({"[Option]", "A=1", "Header=0", "Paramator=1", "ProcSort=0", "ListNo=1",
                 "ProcPage=0", "OutputDev=1", "LMargin=10.5", "UseFontName=1",
                 "UseFontSize=10.5", "UseFontFamily=Font B", "[Other]", "b=2", "[Option]",
                 "TMargin=12mm"})}));
// clang-format on

// ---- Malformed lines ------------------------------------------------------------------------

/// Every shape a line can take, the malformed ones above all; each goes before, into and
/// after a file whose Option section already holds some keys.
const char *const kLineShapes[] = {
    "[", "[ ", "[Colors", "[Option", "]", "[]", "[ Option ]", "[Option] trailing",
    "=no key", "no equals", "; comment", "# comment", "  [Option]", "[[Option]]",
    "Header", "Header=", "\t", "[\t", "[Colors\r",
};

// The tuple holds the line to insert and its index among the seven lines of the test's file.
// Combine runs every shape at every index, so 19 shapes at 6 places make 114 tests.
class MalformedLine : public testing::TestWithParam<std::tuple<const char *, int>>
{
};

TEST_P(MalformedLine, SavedOptionsAreWhereTheReaderLooks)
{
    const auto [shape, where] = GetParam();
    // "Header=7" under [Colors] is there to be hit by mistake: a save that takes the wrong section
    // for Option changes it, and the comparison at the end notices.
    std::vector<std::string> lines{"[Colors]", "Header=7", "[Option]", "Header=1", "TMargin=5",
                                   "[Last]", "z=1"};
    // Index 0 is the top, 2 comes just above [Option], 3 right under it, 4 between its two keys, 5
    // after them and 7 at the end of the file. No index may exceed 7, the number of lines, or the
    // iterator would lie past the end.
    lines.insert(lines.begin() + where, shape);
    std::string before;
    for (const auto &l : lines)
        before += l + "\n";

    Fixture f;
    f.dir.write(kSettingsFileName, before);
    ASSERT_EQ(f.save(typed()), err::None);

    // The reader itself says where the options went.
    ProgramState fresh;
    // The check goes through LoadSettings and not through a text search: with a broken header in
    // the file, a key can look right on the page and still lie in a section the reader does not
    // see as Option.
    fresh.FontNames = f.state.FontNames;
    fresh.SettingsPath = f.state.SettingsPath;
    fresh.options = LoadSettings(fresh.SettingsPath, fresh.FontNames, fresh.printer, f.reporter);
    EXPECT_EQ(fresh.options, kTypedOptions) << f.fileText();

    // And nothing a second reader sees elsewhere changed.
    auto others = [](const std::string &text) {
        // The view is keyed by section and key name in lower case. The Option entries are dropped
        // because the save is meant to change them; so this test does not speak for other keys in
        // that section, which the "Extra" lines of the Save rows cover.
        test::ProfileView view = test::referenceView(text);
        std::erase_if(view, [](const auto &entry) { return entry.first.first == "option"; });
        return view;
    };
    EXPECT_EQ(others(f.fileText()), others(before)) << f.fileText();
}

INSTANTIATE_TEST_SUITE_P(Shapes, MalformedLine,
                         testing::Combine(testing::ValuesIn(kLineShapes),
                                          testing::Values(0, 2, 3, 4, 5, 7)));

struct MemoryCase
{
    const char *name;
    // Typed into both margin fields, so one text checks that both are treated alike.
    std::string margin;
    std::string size;
    // The index chosen in the dialog; -1 stands for no choice and is stored as 0, and an index
    // past the list is stored as the last one.
    int font;
    std::int16_t memoryMargin;
    std::int16_t memorySize;
    std::int16_t memoryFont;
    std::string fileMargin;
    std::string fileSize;
};
std::ostream &operator<<(std::ostream &out, const MemoryCase &c)
{
    return out << c.name;
}

// Sets the two results of one save side by side. Texts go to the file nearly as typed, the size
// without its outer blanks, while memory gets rounded numbers. Line breaks are removed first, as
// one inside a value would start a new line in the file: "1\r\n2" becomes "12" in both places.
class SaveTexts : public testing::TestWithParam<MemoryCase>
{
};

TEST_P(SaveTexts, MemoryRoundsWhileTheFileKeepsTheText)
{
    const auto &c = GetParam();
    Fixture f;
    OptionTexts t;
    t.TMargin = c.margin;
    t.LMargin = c.margin;
    t.UseFontSize = c.size;
    t.UseFontName = c.font;
    ASSERT_EQ(f.save(t), err::None);
    EXPECT_EQ(f.state.options.TMargin, c.memoryMargin);
    EXPECT_EQ(f.state.options.LMargin, c.memoryMargin);
    EXPECT_EQ(f.state.options.UseFontSize, c.memorySize);
    EXPECT_EQ(f.state.options.UseFontName, c.memoryFont);
    const std::string text = f.fileText();
    // The line breaks round the text tie the match to a whole line: "TMargin=5" must not be found
    // in "TMargin=57". The key can count on a break before it because the section header comes
    // first in the new file.
    EXPECT_NE(text.find("\nTMargin=" + c.fileMargin + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nLMargin=" + c.fileMargin + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nUseFontSize=" + c.fileSize + "\n"), std::string::npos) << text;
    // The font index is the one value written from memory and not as typed: a choice of 7 is
    // stored as 2, so that the index always matches the family written with it.
    EXPECT_NE(text.find("\nUseFontName=" + std::to_string(c.memoryFont) + "\n"), std::string::npos)
        << text;
    const std::string family = f.state.FontNames[static_cast<std::size_t>(c.memoryFont)];
    EXPECT_NE(text.find("\nUseFontFamily=" + family + "\n"), std::string::npos) << text;
}

// Installing or removing fonts shifts every index; the saved family still finds its font.
TEST(SaveSettings, TheChosenFamilyOutlivesAChangedFontList)
{
    struct Row
    {
        std::vector<std::string> fonts;
        std::int16_t expected;
    };
    // The file holds index 1 and "Font B". In the first list the family is found at 2, in the
    // second at 0, though index 1 does not even exist there. In the third the family is gone and
    // index 1 counts, which now means "Font C".
    const Row rows[] = {
        {{"Added", "Font A", "Font B", "Font C"}, 2},
        {{"Font B"}, 0},
        {{"Font A", "Font C"}, 1}, // gone: the index, as the ten keys have it
    };
    Fixture f;
    OptionTexts t = typed(); // Font B, index 1
    ASSERT_EQ(f.save(t), err::None);
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.fonts));
        ProgramState fresh;
        fresh.FontNames = row.fonts;
        fresh.SettingsPath = f.state.SettingsPath;
        fresh.options =
            LoadSettings(fresh.SettingsPath, fresh.FontNames, fresh.printer, f.reporter, 0);
        EXPECT_EQ(fresh.options.UseFontName, row.expected);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, SaveTexts, testing::Values(
    //         name                  margin   size      font  memory          file
    MemoryCase{"plain",              "5",     "12",     2,    5, 12, 2,       "5", "12"},
    MemoryCase{"units_and_halves",   "12mm",  "10.5",   0,    12, 10, 0,      "12mm", "10.5"},
    MemoryCase{"half_to_even",       "11.5",  "2.5",    0,    12, 2, 0,       "11.5", "2.5"},
    MemoryCase{"size_trimmed_only",  " 3 ",   "  9  ",  0,    3, 9, 0,        " 3 ", "9"},
    MemoryCase{"not_numbers",        "abc",   "",       0,    0, 0, 0,        "abc", ""},
    MemoryCase{"clipped",            "40000", "-40000", 0,    32767, -32768, 0, "40000", "-40000"},
    MemoryCase{"line_breaks_gone",   "1\r\n2", "1\n4\r", 0,    12, 14, 0,      "12", "14"},
    MemoryCase{"font_past_list",     "0",     "9",      7,    0, 9, 2,        "0", "9"},
    MemoryCase{"no_font_chosen",     "0",     "9",      -1,   0, 9, 0,        "0", "9"}));
// clang-format on

TEST(SaveSettings, EmptyPathChangesMemoryOnly)
{
    Fixture f;
    // An empty path means there is nowhere to store, and that counts as success: no error, no
    // message, and the options last as long as the program runs.
    f.state.SettingsPath.clear();
    EXPECT_EQ(f.save(typed()), err::None);
    EXPECT_EQ(f.state.options, kTypedOptions);
    EXPECT_TRUE(f.reporter.messages.empty());
    EXPECT_EQ(strayFiles(f.dir.path(), {}), std::vector<std::string>{});
}

TEST(SaveSettings, CreatesTheMissingConfigurationFolderPrivate)
{
    Fixture f;
    // Two folder levels have to be made. A plain creation under the usual umask of 022 would leave
    // mode 0755, readable by others; the exact comparison below demands 0700 for the inner one.
    f.state.SettingsPath = f.dir.path("config/tovrik/TOVRIK.INI");
    ASSERT_EQ(f.save(typed()), err::None);
    EXPECT_EQ(f.fileText(), kTypedSection);
    const auto perms = fs::status(f.dir.path("config/tovrik")).permissions();
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_all);
}

TEST(SaveSettings, KeepsTheFileModeAndWritesThroughALink)
{
    Fixture f;
    const std::string real = f.dir.write("real.ini", "[Option]\nTMargin=3\n");
    ::chmod(real.c_str(), 0640);
    // The link's target is relative and resolves against the folder of the link, where real.ini
    // lies. A save that renames its new file over the settings path would replace the link itself,
    // leave real.ini with the old text and lose its mode 0640; the checks below catch each of
    // these.
    fs::create_symlink("real.ini", f.state.SettingsPath);

    ASSERT_EQ(f.save(typed()), err::None);
    EXPECT_TRUE(fs::is_symlink(f.state.SettingsPath));
    EXPECT_NE(readBytes(real).find("TMargin=12mm"), std::string::npos);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(strayFiles(f.dir.path(), {"real.ini", kSettingsFileName}),
              std::vector<std::string>{});
}

// ---- Failures -----------------------------------------------------------------------------

struct FailCase
{
    const char *name;
    /// Prepares the scratch folder and returns the settings path.
    std::function<std::string(const test::ScratchDir &)> setUp;
    // Both the return value expected from the save and the number whose generic text the user must
    // see.
    int error;
    bool permissions = false; ///< relies on file permissions, which root does not meet
    /// Files may grow to a few bytes only: the write stops part way, as on a full disk.
    bool limitFileSize = false;
};
std::ostream &operator<<(std::ostream &out, const FailCase &c)
{
    return out << c.name;
}

// Whatever stops the write, the outcome is the same: one message, the error returned, the typed
// options in memory all the same, and an old file with its old bytes.
class SaveFails : public testing::TestWithParam<FailCase>
{
};

// At 31 bytes it is longer than the 16 a file may grow to in the case that stops part way, and the
// text to be saved is longer still.
const std::string kOldFile = lf({"[Other]", "a=1", "[Option]", "TMargin=3"});

TEST_P(SaveFails, ReportsOnceAndKeepsMemoryAndTheOldFile)
{
    const auto &c = GetParam();
    if (c.permissions && ::geteuid() == 0)
        GTEST_SKIP() << "root writes regardless of permissions";
    Fixture f;
    // Replaces the fixture's own path, as a case may need the file in another folder or below
    // something that is no folder.
    f.state.SettingsPath = c.setUp(f.dir);
    // Follows links, so the link to a device counts as no file and its content is not compared
    // later.
    const bool hadFile = fs::is_regular_file(f.state.SettingsPath);

    int error = 0;
    if (c.limitFileSize) {
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Going past the file size limit raises SIGXFSZ, which by default ends the process. Once
        // ignored, the write reports an error instead, which is the failure wanted here.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit goes down. The hard limit stays, since a process without privileges
        // could not raise it again to restore the old value.
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The limit holds for the whole process, a test log written to a file included, so it
        // spans this one call and is lifted before any check can print.
        error = f.save(typed());
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    } else {
        error = f.save(typed());
    }

    EXPECT_EQ(error, c.error);
    ASSERT_EQ(f.reporter.messages.size(), 1u);
    EXPECT_EQ(f.reporter.messages[0].text, genericErrorText(c.error));
    EXPECT_EQ(f.reporter.messages[0].title, "TovriV2");
    EXPECT_EQ(f.reporter.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(f.state.options, kTypedOptions);
    // The cases leave modes such as 0200, under which the test itself could not read the file
    // back; hence 0600 before the comparison.
    if (hadFile) {
        ::chmod(f.state.SettingsPath.c_str(), 0600);
        EXPECT_EQ(readBytes(f.state.SettingsPath), kOldFile);
    }
    const auto folder = fs::path(f.state.SettingsPath).parent_path();
    // Gives the owner the full rights again on a folder made read-only. The error_code keeps a
    // failure here from throwing and hiding the results above.
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, ignored);
    EXPECT_EQ(strayFiles(folder, {kSettingsFileName, "blocker"}), std::vector<std::string>{});
    // Looks at the device itself: a save that renamed over the link's target would have put a
    // regular file at /dev/full, which a run as root has the rights to do. Systems without that
    // device skip the check.
    struct stat device {};
    if (::stat("/dev/full", &device) == 0) {
        EXPECT_TRUE(S_ISCHR(device.st_mode));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SaveFails,
    testing::Values(FailCase{"path_is_a_folder",
                             [](const test::ScratchDir &d) {
                                 fs::create_directory(d.path(kSettingsFileName));
                                 return d.path(kSettingsFileName);
                             },
                             err::PathFileAccess},
                    FailCase{"folder_is_a_file",
                             [](const test::ScratchDir &d) {
                                 // The settings path runs through a plain file, so its folder
                                 // neither exists nor can be created.
                                 return d.write("blocker", "x") + "/" + kSettingsFileName;
                             },
                             err::PathNotFound},
                    FailCase{"write_stops_part_way",
                             [](const test::ScratchDir &d) {
                                 return d.write(kSettingsFileName, kOldFile);
                             },
                             err::OutOfMemory, false, true},
                    // As a dot-file manager might link it by mistake: the device is
                    // refused, never written to and never renamed over.
                    FailCase{"link_to_a_full_device",
                             [](const test::ScratchDir &d) {
                                 fs::create_symlink("/dev/full", d.path(kSettingsFileName));
                                 return d.path(kSettingsFileName);
                             },
                             err::PathFileAccess},
                    FailCase{"read_only_folder",
                             [](const test::ScratchDir &d) {
                                 // Mode 0555 allows entering and listing but not creating, and
                                 // there is no settings file yet, so the save cannot put one
                                 // there.
                                 fs::create_directory(d.path("ro"));
                                 ::chmod(d.path("ro").c_str(), 0555);
                                 return d.path("ro/") + kSettingsFileName;
                             },
                             err::PermissionDenied, true},
                    FailCase{"read_only_file",
                             [](const test::ScratchDir &d) {
                                 // The folder is still writable, and renaming over a file needs
                                 // rights on the folder only. Such a save would succeed in spite
                                 // of 0444, so this case requires that the file's own mode is
                                 // respected.
                                 const auto p = d.write(kSettingsFileName, kOldFile);
                                 ::chmod(p.c_str(), 0444);
                                 return p;
                             },
                             err::PermissionDenied, true},
                    FailCase{"unreadable_file",
                             [](const test::ScratchDir &d) {
                                 // Mode 0200 lets the owner write but not read. Without the old
                                 // text the other sections could not be carried over, so the save
                                 // must give up and not replace the file with the options alone.
                                 const auto p = d.write(kSettingsFileName, kOldFile);
                                 ::chmod(p.c_str(), 0200);
                                 return p;
                             },
                             err::PermissionDenied, true}));

// ---- The reader against a second one ---------------------------------------------------------

/// Texts in which the two readers could part: headers without "]", a "[" whose name is on a
/// later line, comments, blanks, every line end, a NUL, a byte order mark.
std::string randomProfile(std::mt19937 &random)
{
    static const char *const pieces[] = {
        "[", "]", "=", "Option", "Header", "a", "1", " ", "\t", "\r", "\n", "\r\n",
        ";", "#", "\"", "[Option]", "Header=5", "x=y", "\n\n", "[ ", "\xEF\xBB\xBF",
    };
    // One text in eight starts with the byte order mark; the same bytes are among the pieces too,
    // so they also turn up in the middle, where they are ordinary text.
    std::string text = random() % 8 == 0 ? "\xEF\xBB\xBF" : "";
    const int n = static_cast<int>(random() % 40);
    for (int i = 0; i < n; ++i)
        text += pieces[random() % std::size(pieces)];
    // The pieces are C strings and cannot carry a NUL, so it is put in afterwards, in about one
    // text of sixteen. The + 1 lets it land at the very end as well.
    if (random() % 16 == 0)
        text.insert(random() % (text.size() + 1), 1, '\0');
    return text;
}

TEST(ReadProfile, SeesWhatASecondReaderSees)
{
    // The standard fixes the numbers mt19937 gives for a seed, and they are used through % and not
    // through a distribution, whose results may differ between libraries. A failing round
    // therefore fails again on the next run.
    std::mt19937 random(14);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomProfile(random);
        // ASSERT stops at the first text the readers disagree on, and PrintToString escapes its
        // control characters so it can be copied into a test of its own.
        ASSERT_EQ(test::programView(text), test::referenceView(text)) << testing::PrintToString(text);
    }
}

// Every write goes where the reader looks and leaves everything else as the reader saw it;
// the program does not check this while it runs, so it is checked here.
TEST(WriteProfileString, ASecondReaderFindsTheValueAndTheRestUnchanged)
{
    std::mt19937 random(15);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomProfile(random);
        const std::string edited = writeProfileString(text, "Option", "Header", "0");
        test::ProfileView before = test::referenceView(text);
        test::ProfileView after = test::referenceView(edited);
        // The view has names in lower case, so the key differs in spelling from the "Option" and
        // "Header" passed to the write.
        const auto key = std::make_pair(std::string("option"), std::string("header"));
        // Indexing adds an empty entry when the key is not there, so a value written where the
        // reader does not look shows as empty. ASSERT is needed, as front() on an empty list is
        // undefined.
        ASSERT_FALSE(after[key].empty()) << testing::PrintToString(text);
        // The first of repeated keys is the one that counts, as the loading rows show; later ones
        // may keep their old values.
        EXPECT_EQ(after[key].front(), "0") << testing::PrintToString(text);
        // Removed from both views since the text may have had the key before or not; what is left
        // has to match entry for entry.
        before.erase(key);
        after.erase(key);
        ASSERT_EQ(after, before) << testing::PrintToString(text);
    }
}

// ---- Where the file lives ------------------------------------------------------------------

struct PathCase
{
    const char *name;
    const char *xdg;  ///< nullptr: unset
    const char *home; ///< nullptr: unset
    std::string expected;
};
std::ostream &operator<<(std::ostream &out, const PathCase &c)
{
    return out << c.name;
}

// Each row replaces both variables for one call. A relative XDG_CONFIG_HOME and an empty one are
// treated like an unset one: the path falls back to .config under HOME.
class DefaultPath : public testing::TestWithParam<PathCase>
{
};

TEST_P(DefaultPath, FollowsTheXdgRules)
{
    const auto &c = GetParam();
    // Copies the value into a string: the pointer from getenv may no longer hold once setenv
    // changes the same variable.
    auto keep = [](const char *name) {
        const char *v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // Setting a variable to empty and removing it are different states, and the rows test both;
    // nullopt removes it, so a variable that was unset before the test is unset again afterwards.
    auto put = [](const char *name, const std::optional<std::string> &v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const auto oldXdg = keep("XDG_CONFIG_HOME");
    const auto oldHome = keep("HOME");
    put("XDG_CONFIG_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
    put("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
    // The result is kept until the environment is restored, so the check and later tests in the
    // process run with the real values.
    const std::string got = defaultSettingsPath();
    put("XDG_CONFIG_HOME", oldXdg);
    put("HOME", oldHome);
    EXPECT_EQ(got, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Environments, DefaultPath, testing::Values(
    PathCase{"xdg", "/x/conf", "/home/u", "/x/conf/TOVRIK.INI"},
    PathCase{"xdg_with_slash", "/x/conf/", "/home/u", "/x/conf/TOVRIK.INI"},
    PathCase{"no_xdg", nullptr, "/home/u", "/home/u/.config/TOVRIK.INI"},
    PathCase{"empty_xdg", "", "/home/u", "/home/u/.config/TOVRIK.INI"},
    PathCase{"relative_xdg_ignored", "conf", "/home/u", "/home/u/.config/TOVRIK.INI"}));
// clang-format on

} // namespace

// ---- Two running copies ---------------------------------------------------------------------

/// What the dialog shows for o, as it opens.
OptionTexts shown(const OptionSettings &o)
{
    // The dialog starts from the rounded options and not from the text in the file: a stored "3mm"
    // shows as "3". Saving this unchanged must not count as an edit, or the user's own spelling
    // would be lost.
    OptionTexts t;
    t.Header = o.Header;
    t.Paramator = o.Paramator;
    t.ProcSort = o.ProcSort;
    t.ListNo = o.ListNo;
    t.ProcPage = o.ProcPage;
    t.OutputDev = o.OutputDev;
    t.TMargin = formatMargin(o.TMargin);
    t.LMargin = formatMargin(o.LMargin);
    t.UseFontName = o.UseFontName;
    t.UseFontSize = std::to_string(o.UseFontSize);
    return t;
}

// Each copy read the file at its start; what one saved must survive what the other saves.
TEST(SaveSettings, TwoCopiesSavingDifferentOptionsKeepBoth)
{
    Fixture a;
    a.dir.write(kSettingsFileName, lf({"[Option]", "Header=1", "Paramator=1", "TMargin=3mm",
                                       "UseFontName=2", "UseFontFamily=Font C"}));
    // The second copy has memory of its own but shares the path. Both load before either saves, so
    // each holds a picture of the file that the other's save makes out of date.
    ProgramState b;
    b.FontNames = a.state.FontNames;
    b.SettingsPath = a.state.SettingsPath;
    a.state.options =
        LoadSettings(a.state.SettingsPath, a.state.FontNames, a.state.printer, a.reporter);
    b.options = LoadSettings(b.SettingsPath, b.FontNames, b.printer, a.reporter);

    // A turns Header off and moves the font from 2 to 0; B turns Paramator off and sets the left
    // margin to 7. No option is changed by both, so the file can hold all four changes.
    OptionTexts byA = shown(a.state.options);
    byA.Header = false;
    byA.UseFontName = 0;
    OptionTexts byB = shown(b.options);
    byB.Paramator = false;
    byB.LMargin = "7";
    ASSERT_EQ(a.save(byA), err::None);
    // B still remembers Header as on and font 2. Writing its whole dialog would undo A's save, so
    // only what differs from B's own options may replace values in the file.
    ASSERT_EQ(SaveSettings(b.SettingsPath, b.FontNames, byB, b.options, a.reporter), err::None);
    // A saving again without a change keeps what B saved.
    ASSERT_EQ(a.save(byA), err::None);
    EXPECT_TRUE(a.reporter.messages.empty());

    ProgramState later;
    later.FontNames = a.state.FontNames;
    later.SettingsPath = a.state.SettingsPath;
    later.options = LoadSettings(later.SettingsPath, later.FontNames, later.printer, a.reporter);
    // Members not set keep their defaults, since neither the file nor the two copies gave them
    // another value.
    OptionSettings both;
    both.Header = false;
    both.Paramator = false;
    both.TMargin = 3;
    both.LMargin = 7;
    both.UseFontName = 0;
    EXPECT_EQ(later.options, both);
    // Untouched by both: the text stays as the user wrote it.
    EXPECT_NE(a.fileText().find("\nTMargin=3mm\n"), std::string::npos) << a.fileText();
    // The family has to follow the index A chose; with "Font C" left in place the next load would
    // go back to index 2.
    EXPECT_NE(a.fileText().find("\nUseFontFamily=Font A\n"), std::string::npos) << a.fileText();
}

// The same with two running processes: both read the file, then each saves in turn.
TEST(SaveSettings, TwoProcessesKeepEachOthersChange)
{
    Fixture f;
    f.dir.write(kSettingsFileName, kTypedSection);
    pid_t children[2];
    // Two pipes for each child: over ready it tells that it has read the file, over go it is told
    // to save. They fix the order of events without any waiting by time.
    int ready[2][2];
    int go[2][2];
    for (int which = 0; which < 2; ++which) {
        ASSERT_EQ(::pipe(ready[which]), 0);
        ASSERT_EQ(::pipe(go[which]), 0);
        children[which] = ::fork();
        ASSERT_GE(children[which], 0);
        if (children[which] == 0) {
            // Works on the child's own copy and loads before reporting ready, so its options date
            // from before either save.
            ProgramState copy = f.state;
            copy.options =
                LoadSettings(copy.SettingsPath, copy.FontNames, copy.printer, f.reporter);
            OptionTexts t = shown(copy.options);
            // The file starts with Header=0 and Paramator=1; the first child turns Header on, the
            // second turns Paramator off.
            bool &flag = which == 0 ? t.Header : t.Paramator;
            flag = !flag;
            char c = 0;
            // Reports ready, then blocks until the parent answers. The child leaves through _exit,
            // which runs no exit handlers and no destructors of the objects copied from the
            // parent, and its status is the only way a failure reaches the parent.
            const bool ok =
                ::write(ready[which][1], "r", 1) == 1 && ::read(go[which][0], &c, 1) == 1;
            ::_exit(ok && SaveSettings(copy.SettingsPath, copy.FontNames, t, copy.options,
                                       f.reporter) == err::None
                        ? 0
                        : 1);
        }
    }
    char c = 0;
    // A byte from each child has to arrive before the first go, so that neither can read a file
    // the other has already changed.
    for (auto &r : ready)
        ASSERT_EQ(::read(r[0], &c, 1), 1);
    // One child at a time: waiting for its exit puts the first save wholly before the second. The
    // second child still remembers Header as off and must leave the newer 1 in place.
    for (int which = 0; which < 2; ++which) {
        ASSERT_EQ(::write(go[which][1], "g", 1), 1);
        int status = 0;
        ASSERT_EQ(::waitpid(children[which], &status, 0), children[which]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int which = 0; which < 2; ++which)
        for (int fd : {ready[which][0], ready[which][1], go[which][0], go[which][1]})
            ::close(fd);

    f.state.options =
        LoadSettings(f.state.SettingsPath, f.state.FontNames, f.state.printer, f.reporter);
    EXPECT_TRUE(f.state.options.Header);     // the first child's change
    EXPECT_FALSE(f.state.options.Paramator); // the second's
    // Speaks for the parent's own load only; what the children report goes into their copies of
    // the reporter.
    EXPECT_TRUE(f.reporter.messages.empty());
}

// ---- A settings file too large to be ours ---------------------------------------------------

class HugeFile : public testing::TestWithParam<std::uintmax_t>
{
};

TEST_P(HugeFile, IsLeftAloneAndOptionsKeepTheirDefaults)
{
    Fixture f;
    // Valid options at the top make a partial read visible: a load that took just the beginning of
    // the file would return Header off and a margin of 5.
    const std::string head = lf({"[Option]", "Header=0", "TMargin=5"});
    f.dir.write(kSettingsFileName, head);
    // Sparse: the test costs no disk and no time.
    fs::resize_file(f.state.SettingsPath, GetParam());
    const auto stamp = fs::last_write_time(f.state.SettingsPath);
    // Reads back the first bytes only, as the larger of the two files has a size of 1 GiB.
    auto headNow = [&] {
        std::ifstream in(f.state.SettingsPath, std::ios::binary);
        std::string bytes(head.size(), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    };

    f.state.options = stale();
    f.state.options =
        LoadSettings(f.state.SettingsPath, f.state.FontNames, f.state.printer, f.reporter);
    EXPECT_EQ(f.state.options, OptionSettings{});
    ASSERT_EQ(f.reporter.messages.size(), 1u);
    // The flag tells the two messages apart: false for a load, true for a save.
    EXPECT_EQ(f.reporter.messages[0].text, settingsTooLargeText(f.state.SettingsPath, false));

    // The save has to refuse as well. Writing the options into a file it did not read would throw
    // away the rest of its content.
    EXPECT_EQ(f.save(typed()), err::OutOfMemory);
    ASSERT_EQ(f.reporter.messages.size(), 2u);
    EXPECT_EQ(f.reporter.messages[1].text, settingsTooLargeText(f.state.SettingsPath, true));
    EXPECT_EQ(f.state.options, kTypedOptions); // memory takes the values regardless
    EXPECT_EQ(fs::file_size(f.state.SettingsPath), GetParam());
    // An unchanged time shows that the file was not rewritten even with the same bytes.
    EXPECT_EQ(fs::last_write_time(f.state.SettingsPath), stamp);
    EXPECT_EQ(headNow(), head);
    EXPECT_EQ(strayFiles(f.dir.path(), {kSettingsFileName}), std::vector<std::string>{});
}

// The first size is one byte over the limit and, with the test below, fixes where it lies:
// kLargestSettingsFile itself is still accepted.
INSTANTIATE_TEST_SUITE_P(Sizes, HugeFile,
                         testing::Values(kLargestSettingsFile + 1, std::uintmax_t{1} << 30));

TEST(LoadSettings, AFileOfTheLargestSizeIsRead)
{
    Fixture f;
    f.dir.write(kSettingsFileName, lf({"[Option]", "Header=0"}));
    // The file is filled up with zero bytes. The reader stops at the first of them, after the two
    // real lines, so Header=0 counts and the filling adds no entries.
    fs::resize_file(f.state.SettingsPath, kLargestSettingsFile);
    f.state.options =
        LoadSettings(f.state.SettingsPath, f.state.FontNames, f.state.printer, f.reporter);
    EXPECT_FALSE(f.state.options.Header);
    EXPECT_TRUE(f.reporter.messages.empty());
}
