// Files in the code pages VB wrote, and in UTF-8, through the lister: what show, scan, a
// listing and find give must be the file's own text.

#include "cli/lister.h"
#include "core/index/projectindex.h"
#include "core/source/findlogic.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the lister inside the test process on files in several encodings and compares what it
// prints with UTF-8 literals. Arguments go through run, which hands back status, stdout and
// stderr; the checks then search stdout, parse it as JSON or, for listings written with -o, read
// the raw bytes of the file. One Spanish module serves most tests, a Japanese pair compares CP932
// with UTF-8, and a parameterised suite covers one line of script per code page.
const std::string kDir = tovrik::test::fixturesDir() + "/encodings/";

// What one run leaves behind; status starts at -1, which no expectation here accepts.
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// The first argument is the subcommand, not a program name. Both streams are strings, so a test
// can print stderr as the reason when a status is wrong.
Outcome run(const std::vector<std::string> &args)
{
    std::ostringstream out;
    std::ostringstream err;
    Outcome r;
    r.status = tovrik::runLister(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Binary mode keeps CR LF and non-ASCII bytes as they are on disk. A file that cannot be opened
// reads as empty, so a search in it finds nothing.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Decodes UTF-8 by hand for findInText, which works on UTF-16. The input must be well formed:
// lengths come from the lead byte alone and continuation bytes are not checked.
std::u16string utf16(std::string_view utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length: "ó" is C3 B3, and C3 lies below E0, so n is 2.
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask drops the length bits: for C3 it is FF >> 3 = 1F, leaving 3, and adding B3's
        // low six bits gives (3 << 6) | 33 = F3, which is "ó".
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (std::size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // Code points past FFFF need a surrogate pair: 1F600 less 10000 is F600, whose upper bits
        // give D83D and lower ten DE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

// Must stay below kDir: within one source file these strings are initialised in order of
// definition.
const std::string kSpanish = kDir + "spanish1252.bas";

} // namespace

TEST(SpanishComment, ShowScanListingAndFindReadIt)
{
    // The entry is named exactly as the lister spells it, double spaces included. The comment
    // stands above the first procedure, so it belongs to this section.
    const Outcome show = run({"show", kSpanish, "<<  Declare Section  >>"});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("'Código Postal 1900\r\n"), std::string::npos) << show.out;

    const Outcome scan = run({"scan", kSpanish, "--json"});
    const auto j = nlohmann::json::parse(scan.out);
    EXPECT_EQ(j["encoding"], "cp1252");
    EXPECT_EQ(j["entries"][1]["params"], "(ByVal código As String)");

    const Outcome listing = run({"listing", kSpanish, "--all", "--no-line-numbers"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("'Código Postal 1900"), std::string::npos) << listing.out;

    // find compares what the code view shows: the decoded text.
    const std::u16string text = utf16(show.out);
    // The pattern is lower case while the source has capitals, so a hit proves that case is
    // ignored.
    const tovrik::FindStep hit =
        tovrik::findInText(text, u"código postal", 0, 0, true, false, false);
    EXPECT_TRUE(hit.found);
    // Offsets count UTF-16 units, so "ó" is one and the match is 13 long; in UTF-8 bytes it would
    // be 14.
    EXPECT_EQ(text.substr(hit.selStart, hit.selLength), u"Código Postal");
}

TEST(SpanishComment, GrepAndTagsReadItThroughTheIndex)
{
    // Detection and an explicit --encoding must give the same answers.
    for (const std::vector<std::string> &flags :
         {std::vector<std::string>{}, std::vector<std::string>{"--encoding", "cp1252"}}) {
        SCOPED_TRACE(flags.empty() ? "auto" : "cp1252");
        std::vector<std::string> grep{"grep", "Código", kSpanish};
        grep.insert(grep.end(), flags.begin(), flags.end());
        const Outcome found = run(grep);
        EXPECT_EQ(found.status, 0) << found.err;
        EXPECT_NE(found.out.find(":3::'Código Postal 1900\n"), std::string::npos) << found.out;

        std::vector<std::string> tags{"tags", "-o", "-", kSpanish};
        tags.insert(tags.end(), flags.begin(), flags.end());
        const Outcome written = run(tags);
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_NE(written.out.find("\tsignature:(ByVal código As String)\n"), std::string::npos)
            << written.out;
    }
}

TEST(Utf8Twin, ReadsAsItsCp932Twin)
{
    for (const char *command : {"scan", "show"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> cp932{command, kDir + "japanese_cp932.bas"};
        std::vector<std::string> utf8{command, kDir + "japanese_utf8.bas"};
        // show needs an entry name. It is given in UTF-8 for both files, whatever the file's own
        // encoding.
        if (std::string_view(command) == "show") {
            cp932.push_back("表示");
            utf8.push_back("表示");
        }
        const Outcome a = run(cp932);
        const Outcome b = run(utf8);
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(b.status, 0);
        if (std::string_view(command) == "show")
            EXPECT_EQ(a.out, b.out);
        else // the caption names the file
            EXPECT_EQ(a.out.substr(a.out.find('\n')), b.out.substr(b.out.find('\n')));
    }
    // The deduced return type is a value, so the field is copied out before the parsed document is
    // destroyed.
    const auto encodingOf = [](const std::string &file) {
        return nlohmann::json::parse(run({"scan", kDir + file, "--json"}).out)["encoding"];
    };
    EXPECT_EQ(encodingOf("japanese_cp932.bas"), "cp932");
    EXPECT_EQ(encodingOf("japanese_utf8.bas"), "utf-8");
}

// page is used three times: as the --encoding argument, in the fixture's file name and in the
// test's name.
struct PageCase
{
    const char *page;
    const char *line; // UTF-8
};
std::ostream &operator<<(std::ostream &out, const PageCase &c)
{
    return out << c.page;
}

class PageLine : public testing::TestWithParam<PageCase> {};

TEST_P(PageLine, ShowAndListingGiveItsScript)
{
    const PageCase &c = GetParam();
    std::string page = c.page;
    std::erase(page, '-'); // utf-8: page_utf8.bas
    const std::string file = kDir + "page_" + page + ".bas";
    // show must keep the indentation and the CR LF; the listing below is only searched for the
    // line itself.
    const std::string expected = std::string("    ") + c.line + "\r\n";
    const Outcome show = run({"show", file, "Show", "--encoding", c.page});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find(expected), std::string::npos) << show.out;
    const Outcome listing =
        run({"listing", file, "Show", "--no-line-numbers", "--encoding", c.page});
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find(c.line), std::string::npos) << listing.out;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageLine,
    testing::Values(PageCase{"cp1250", "' Zażółć gęślą jaźń, příliš žluťoučký kůň"},
                    PageCase{"cp1251", "' Съешь же ещё этих мягких французских булок"},
                    PageCase{"cp1252", "' Où est la boîte? Código Postal, Größe, naïve"},
                    PageCase{"cp1253", "' Ξεσκεπάζω την ψυχοφθόρα βδελυγμία"},
                    PageCase{"cp1254", "' Pijamalı hasta yağız şoföre çabucak güvendi"},
                    PageCase{"cp1257", "' Įlinkdama fechtuotojo špaga sublykčiojusi pragręžė"},
                    PageCase{"cp936", "' 显示合计金额，然后关闭窗口"},
                    PageCase{"cp949", "' 합계 금액을 표시하고 창을 닫습니다"},
                    PageCase{"cp950", "' 顯示合計金額，然後關閉視窗"},
                    PageCase{"utf-8", "' Grüße, 合計, Съешь, Ξεσκεπάζω"}),
    [](const testing::TestParamInfo<PageCase> &info) {
        std::string name = info.param.page;
        // GoogleTest does not accept a hyphen in a parameter name, so "utf-8" becomes "utf8".
        std::erase(name, '-');
        return name;
    });

// label goes into both the test name and the scratch folder name, so it must be unique and plain.
struct TextEncodingCase
{
    const char *label;
    std::vector<std::string> flags;
    std::string expected; // the file's bytes
};
std::ostream &operator<<(std::ostream &out, const TextEncodingCase &c)
{
    return out << c.label;
}

class TextListing : public testing::TestWithParam<TextEncodingCase> {};

TEST_P(TextListing, KeepsTheSourcesBytesUnlessAnotherIsAsked)
{
    const TextEncodingCase &c = GetParam();
    // Process id and label keep cases that run in parallel out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tovrik-enc-" + std::to_string(::getpid()) + "-" + c.label);
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "out.txt").string();
    std::vector<std::string> args{"listing", kSpanish, "<<  Declare Section  >>",
                                  "--no-line-numbers", "-o", out};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readAll(out).find(c.expected), std::string::npos);
    // Reached after a failed check too, as the checks above are EXPECT and do not return.
    std::filesystem::remove_all(dir);
}

// The literals are split after \xF3 because a hex escape takes every hex digit that follows, and
// the "d" of "digo" is one. CP932 has no "ó", hence the "?". Only the UTF-8 listing ends its lines
// in a bare LF.
INSTANTIATE_TEST_SUITE_P(
    Outputs, TextListing,
    testing::Values(TextEncodingCase{"default", {}, "'C\xF3" "digo Postal 1900\r\n"},
                    TextEncodingCase{"own", {"--text-encoding", "own"},
                                     "'C\xF3" "digo Postal 1900\r\n"},
                    TextEncodingCase{"utf8", {"--text-encoding", "utf-8"},
                                     "\n'Código Postal 1900\n"},
                    TextEncodingCase{"cp932", {"--text-encoding", "cp932"},
                                     "'C?digo Postal 1900\r\n"}),
    [](const testing::TestParamInfo<TextEncodingCase> &info) { return info.param.label; });

TEST(EncodingFlag, UnknownNameIsAUsageError)
{
    const Outcome r = run({"scan", kSpanish, "--encoding", "ebcdic"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--encoding: unknown encoding 'ebcdic'"), std::string::npos) << r.err;
    // --text-encoding takes a narrower set of names: cp1252 is valid for --encoding but a usage
    // error here.
    const Outcome t = run({"listing", kSpanish, "--all", "--text-encoding", "cp1252"});
    EXPECT_EQ(t.status, 2);
}
