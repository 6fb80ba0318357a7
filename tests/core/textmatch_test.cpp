// The find engine: hits in a line's own bytes for every page, the byte search held to the
// expression engine, and a file's hits with their procedures.

#include "core/find/projectsearch.h"
#include "core/find/textmatch.h"
#include "core/index/projectindex.h"
#include "core/text/textfile.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tovrik;
using test::fixture;

using Hits = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Reduces each LineHit to its (column, length) pair, so that a plain vector comparison can check
// it. The list handed to find is new on each call, so hits of an earlier line cannot mix in when
// one matcher serves many lines.
Hits hitsOf(TextMatcher &matcher, std::string_view line)
{
    std::vector<LineHit> found;
    matcher.find(line, {}, found);
    Hits out;
    for (const LineHit &h : found)
        out.emplace_back(h.column, h.length);
    return out;
}

// Runs one query on one line from scratch. The pattern is a named local declared before the
// matcher, so it is still there when the matcher is destroyed.
Hits hitsOf(const SearchQuery &query, Encoding encoding, std::string_view line)
{
    const TextPattern pattern(query);
    // The check is non-fatal: an unusable pattern puts its problem() text in the report, and the
    // function still goes on to return whatever the matcher finds.
    EXPECT_TRUE(pattern.usable()) << pattern.problem();
    TextMatcher matcher(pattern);
    // The page has to be set before the search, because it decides where characters begin: 83 5C
    // is one character in CP932 but two, the second a backslash, in CP1252.
    matcher.setEncoding(encoding);
    return hitsOf(matcher, line);
}

// The cases fill this struct by position, so a field put in the middle shifts the values of all
// the cases. The tokenizer test has a LineCase of its own; the unnamed namespaces keep the two
// apart.
struct LineCase
{
    const char *name;
    std::string text; ///< UTF-8
    bool regex = false;
    bool matchCase = true;
    bool wholeWord = false;
    Encoding encoding = Encoding::Cp932;
    // A hex escape swallows all the hex digits after it, so a literal must be cut where the next
    // letter is one: "C\xf3" "digo" ends the escape before the d.
    std::string line; ///< bytes in encoding
    // Columns count bytes from 0. In "x = Helper(1) + helper(2)" the first name starts at 4 and
    // the second at 16, each 6 long.
    Hits hits;        ///< (column, length) in those bytes
};
// GoogleTest prints a failing parameter through this operator, so the report shows the case's name
// and not a dump of the struct.
std::ostream &operator<<(std::ostream &out, const LineCase &c) { return out << c.name; }

class LineHits : public testing::TestWithParam<LineCase> {};

// The expected hits fix how matches are chosen. They do not overlap: "aa" in "aaaaa" hits at 0 and
// 2, and the fifth letter is left over. A Japanese character counts as part of a word, so a Count
// directly behind one is no whole word. Empty matches count only if there is nothing better: "x*"
// gives (0, 0) in "abc" but just (1, 2) in "axxb".
TEST_P(LineHits, InTheLinesOwnBytes)
{
    const LineCase &c = GetParam();
    SearchQuery q;
    q.text = c.text;
    q.regex = c.regex;
    q.matchCase = c.matchCase;
    q.wholeWord = c.wholeWord;
    // The query is UTF-8 and the hits are in the line's page, so lengths can differ: "CÓDIGO" is 7
    // bytes as typed, but its hit in the CP1252 line is 6 bytes long.
    EXPECT_EQ(hitsOf(q, c.encoding, c.line), c.hits);
}

// "ソ" is 83 5C and "ダ" 83 5F in CP932: trail bytes that look like "\" and "_".
INSTANTIATE_TEST_SUITE_P(
    Engine, LineHits,
    testing::Values(
        LineCase{"literal_case", "Helper", false, true, false, Encoding::Cp932,
                 "x = Helper(1) + helper(2)", {{4, 6}}},
        LineCase{"literal_either_case", "HELPER", false, false, false, Encoding::Cp932,
                 "x = Helper(1) + helper(2)", {{4, 6}, {16, 6}}},
        LineCase{"literal_hits_do_not_overlap", "aa", false, true, false, Encoding::Cp932,
                 "aaaaa", {{0, 2}, {2, 2}}},
        LineCase{"word_not_inside_names", "Count", false, true, true, Encoding::Cp932,
                 "Count = gCount + Count_1 + Count", {{0, 5}, {27, 5}}},
        LineCase{"word_next_to_a_japanese_character", "Count", false, true, true,
                 Encoding::Cp932, "\x83\x5C" "Count Count", {{8, 5}}},
        LineCase{"no_hit_on_a_trail_byte", "\\", false, true, false, Encoding::Cp932,
                 "\x83\x5C\\", {{2, 1}}},
        LineCase{"class_and_repeat", "[0-9]+", true, true, false, Encoding::Cp932,
                 "a12 b3", {{1, 2}, {5, 1}}},
        LineCase{"word_edges_either_case", "\\bend\\b", true, false, false, Encoding::Cp932,
                 "End If: Send: end", {{0, 3}, {14, 3}}},
        LineCase{"whole_word_regex", "Coun.", true, true, true, Encoding::Cp932,
                 "gCount Counts Count", {{14, 5}}},
        // "MsgBox "" is 8 bytes, and each of the five kana 2.
        LineCase{"japanese_class_in_cp932", "[ぁ-ん]+", true, true, false, Encoding::Cp932,
                 "MsgBox \"\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\"", {{8, 10}}},
        LineCase{"dot_is_one_japanese_character", "\\(.\\)", true, true, false,
                 Encoding::Cp932, "(\x95\x5c)", {{0, 4}}},
        LineCase{"cp1252_literal", "ó", false, true, false, Encoding::Cp1252,
                 "C\xf3" "digo", {{1, 1}}},
        LineCase{"cp1252_either_case", "CÓDIGO", false, false, false, Encoding::Cp1252,
                 "'C\xf3" "digo", {{1, 6}}},
        LineCase{"cp1252_dot_is_one_byte", "c.d", true, false, false, Encoding::Cp1252,
                 "C\xf3" "digo", {{0, 3}}},
        LineCase{"utf8_literal", "ó", false, true, false, Encoding::Utf8, "C\xc3\xb3" "digo",
                 {{1, 2}}},
        LineCase{"a_broken_byte_is_a_character", "x", true, true, false, Encoding::Cp932,
                 "\x80x", {{1, 1}}},
        LineCase{"only_empty_matches_hit_once", "x*", true, true, false, Encoding::Cp932,
                 "abc", {{0, 0}}},
        LineCase{"empty_matches_give_way", "x*", true, true, false, Encoding::Cp932, "axxb",
                 {{1, 2}}}));

struct ProblemCase
{
    const char *name;
    std::string text;
    bool wholeWord;
    std::string problemHas; ///< empty: usable
};
std::ostream &operator<<(std::ostream &out, const ProblemCase &c) { return out << c.name; }

class PatternProblems : public testing::TestWithParam<ProblemCase> {};

// Checks both outcomes of compiling an expression: a usable pattern has to leave problem() empty,
// and an unusable one has to name its trouble there.
TEST_P(PatternProblems, SayWhatAndWhere)
{
    const ProblemCase &c = GetParam();
    SearchQuery q;
    q.text = c.text;
    q.regex = true;
    q.wholeWord = c.wholeWord;
    const TextPattern pattern(q);
    if (c.problemHas.empty()) {
        EXPECT_TRUE(pattern.usable());
        EXPECT_EQ(pattern.problem(), "");
    } else {
        EXPECT_FALSE(pattern.usable());
        // Only a part of the message is compared, so its other wording may change. The whole
        // message is printed on a failure.
        EXPECT_NE(pattern.problem().find(c.problemHas), std::string::npos) << pattern.problem();
    }
}

// "a(b" is 3 bytes long, so offset 3 is its end, where the parenthesis is missed; the whole-word
// case must report the same 3. In "\Qa" the quote is still open at the end, and word edges added
// behind it must not be taken for quoted text.
INSTANTIATE_TEST_SUITE_P(
    Engine, PatternProblems,
    testing::Values(
        ProblemCase{"open_group", "a(b", false, "missing closing parenthesis at offset 3"},
        // The offset is in what the user wrote, not in the word edges put round it.
        ProblemCase{"open_group_as_word", "a(b", true, "at offset 3"},
        ProblemCase{"not_utf8", "\xff", false, "UTF-8"},
        ProblemCase{"open_quote_as_word", "\\Qa", true, ""}));

// An empty query is unusable without being an error, so usable() alone does not tell whether there
// is something to report; problem() does.
TEST(TextPattern, EmptyFindsNothingAndSaysNothing)
{
    const TextPattern pattern(SearchQuery{});
    EXPECT_FALSE(pattern.usable());
    EXPECT_EQ(pattern.problem(), "");
}

/// Every line of the fixture projects' files.
std::vector<std::string> fixtureLines()
{
    std::vector<std::string> lines;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(fixture("projects"))) {
        if (!entry.is_regular_file())
            continue;
        // The file's buffer lasts for one round only, so each line is copied into a string of its
        // own before the next file is read.
        const std::string bytes = test::readBytes(entry.path().string());
        for (const Line &line : splitLines(bytes))
            lines.emplace_back(line.text);
    }
    return lines;
}

// mayMatch is a quick look at a file's raw bytes before the real search. Its two answers differ in
// weight: false must be certain, since a wrong one would lose hits, while true may turn out to
// hold none. "nothing" has no t after its g, yet the answer for "g.*t" is true.
TEST(TextPattern, MayMatchPassesByOnlyFilesThatCannotHoldAHit)
{
    struct Case
    {
        const char *name;
        std::string text;
        bool matchCase;
        bool regex;
        std::string_view bytes;
        bool may;
    };
    const Case cases[] = {
        {"word there", "gCount", true, false, "x = gCount + 1", true},
        {"word absent", "gCount", true, false, "x = y", false},
        {"other case, case counts", "gCount", true, false, "GCOUNT", false},
        {"other case, case aside", "gCount", false, false, "GCOUNT", true},
        // "\x83\x41" is one CP932 character whose trail byte is "A": a superset is fine,
        // the page's own search decides.
        {"trail byte folds in the look", "a", false, false, "\x83\x41", true},
        {"an expression is always looked at", "g.*t", true, true, "nothing", true},
        {"a Japanese text is always looked at", "\xe6\x97\xa5", true, false, "x", true},
    };
    for (const Case &c : cases) {
        SearchQuery q;
        q.text = c.text;
        q.matchCase = c.matchCase;
        q.regex = c.regex;
        const TextPattern pattern(q);
        EXPECT_EQ(pattern.mayMatch(c.bytes), c.may) << c.name;
    }
}

TEST(TextMatcher, ByteSearchFindsWhatTheExpressionFinds)
{
    // A text of ASCII skips decoding; quoted as an expression it must hit the same bytes.
    const std::vector<std::string> lines = fixtureLines();
    // With no lines the loops below would pass without comparing anything, so a thin set of
    // fixtures stops the test here.
    ASSERT_GT(lines.size(), 100u);
    // Some of these texts mean something else in an expression, as "(" and the dot of "Me." do.
    // Others, such as "\", "_" and "@", are byte values that can also be the second half of a
    // CP932 character.
    for (const char *text : {"Sub", "end", "_", "\\", "Me.", "a", "(", "@"}) {
        for (const bool matchCase : {true, false}) {
            for (const bool word : {false, true}) {
                SCOPED_TRACE(std::string(text) + (matchCase ? "" : " -i") + (word ? " -w" : ""));
                SearchQuery literal;
                literal.text = text;
                literal.matchCase = matchCase;
                literal.wholeWord = word;
                // Copied after the flags are set, so that the two queries differ only in regex and
                // text.
                SearchQuery expression = literal;
                expression.regex = true;
                // The quote makes the text literal for the expression engine. A lone backslash
                // gives \Q\\E: the first inner backslash is text, and the second closes the quote
                // together with the E.
                expression.text = std::string("\\Q") + text + "\\E";
                const TextPattern bytePattern(literal);
                const TextPattern enginePattern(expression);
                TextMatcher bytes(bytePattern);
                TextMatcher engine(enginePattern);
                for (const std::string &line : lines)
                    ASSERT_EQ(hitsOf(bytes, line), hitsOf(engine, line)) << line;
            }
        }
    }
}

// A hit without its column and member. A line outside any procedure has an empty name and
// procedureLine 0, which no real line has, as lines count from 1.
struct FoundLine
{
    std::uint32_t line;
    std::string procedure;
    std::uint32_t procedureLine;
    bool operator==(const FoundLine &) const = default;
};
std::ostream &operator<<(std::ostream &out, const FoundLine &f)
{
    return out << f.line << ":" << f.procedure << "@" << f.procedureLine;
}

std::vector<FoundLine> linesOf(std::string_view bytes, bool objectDefinition,
                               const SearchQuery &query, Encoding encoding = Encoding::Cp932)
{
    const TextPattern pattern(query);
    TextMatcher matcher(pattern);
    matcher.setEncoding(encoding);
    std::vector<FoundLine> out;
    for (const TextHit &h : findInSource(bytes, objectDefinition, matcher))
        out.push_back({h.line, h.procedureName, h.procedureLine});
    return out;
}

TEST(FindInSource, KeepsToWhereAndNamesTheProcedure)
{
    const std::string_view form = "VERSION 5.00\r\n"
                                  "Begin VB.Form frmA\r\n"
                                  "   Caption = \"total\"\r\n"
                                  "End\r\n"
                                  "Dim total As Long ' total\r\n"
                                  "' the comment above\r\n"
                                  "Sub Add(ByVal n As Long)\r\n"
                                  "    total = total + n: s = \"total\"\r\n"
                                  "End Sub\r\n"
                                  "' total after the procedure\r\n";
    struct Case
    {
        SearchWhere where;
        std::vector<FoundLine> lines;
    };
    for (const Case &c : {
             Case{SearchWhere::All,
                  {{3, "", 0}, {5, "", 0}, {8, "Add", 7}, {10, "", 0}}},
             Case{SearchWhere::Code, {{5, "", 0}, {8, "Add", 7}}},
             Case{SearchWhere::Comments, {{5, "", 0}, {10, "", 0}}},
             // The caption is a string of the object definition's.
             Case{SearchWhere::Strings, {{3, "", 0}, {8, "Add", 7}}},
         }) {
        SCOPED_TRACE(static_cast<int>(c.where));
        // The plain text and the expression hit the same places in this form, so both kinds of
        // search must respect the chosen part of the source alike.
        for (const bool regex : {false, true}) {
            SearchQuery q;
            q.text = regex ? "t.tal" : "total";
            q.regex = regex;
            q.matchCase = true;
            q.where = c.where;
            EXPECT_EQ(linesOf(form, true, q), c.lines);
        }
    }
}

TEST(FindInSource, AUtf8FilesMarkIsNoText)
{
    SearchQuery q;
    q.text = "^Attribute";
    q.regex = true;
    // The mark is the three bytes EF BB BF. If it counted as text, Attribute would start at byte 3
    // and "^" would not match there. The literal is cut after it because the A would otherwise
    // join the hex escape.
    const std::string bytes = "\xef\xbb\xbf" "Attribute VB_Name = \"m\"\r\n";
    EXPECT_EQ(linesOf(bytes, false, q, Encoding::Utf8), (std::vector<FoundLine>{{1, "", 0}}));
}

TEST(SearchProject, GivesEveryMembersHitsInOrderAndSaysWhatItCouldNotRead)
{
    const test::ScratchDir scratch;
    const std::string a = scratch.write("a.bas", "Attribute VB_Name = \"a\"\r\nSub X()\r\nEnd Sub");
    const std::string b = scratch.write("b.bas", "Sub Y()\r\nEnd Sub\r\n");
    // Only the path is made and no file is written, so reading this member has to fail.
    const std::string gone = scratch.path("gone.bas");
    ProjectIndex index;
    // Members are numbered by their place in this list, and the unreadable one keeps its number: a
    // is 0, gone is 1 and b is 2.
    index.addFiles({a, gone, b});
    SearchQuery q;
    q.text = "sub";
    q.wholeWord = true;
    const TextPattern pattern(q);
    const ProjectHits found = searchProject(index, pattern, 3);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
    for (const TextHit &h : found.hits)
        places.emplace_back(h.member, h.line);
    EXPECT_EQ(places, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                          {0, 2}, {0, 3}, {2, 1}, {2, 2}}));
    // Fatal, because the next checks read the first element.
    ASSERT_EQ(found.errors.size(), 1u);
    EXPECT_EQ(found.errors[0].member, 1u);
    EXPECT_NE(found.errors[0].error, 0);
}

TEST(SearchInOrder, HandsEachMembersHitsOverInTheOrderAskedAndStopsWhenTold)
{
    const test::ScratchDir scratch;
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i)
        files.push_back(scratch.write("m" + std::to_string(i) + ".bas",
                                      i % 3 == 0 ? "x = 1\r\n" : "y = 1\r\n"));
    ProjectIndex index;
    index.addFiles(files);
    std::vector<std::uint32_t> order;
    for (std::uint32_t k = 0; k < 40; ++k)
        order.push_back((k + 25) % 40); // from a current member on, round to it
    SearchQuery q;
    q.text = "x";
    const TextPattern pattern(q);
    // One thread and four must hand over the same sequence, whichever file is finished first.
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        std::vector<std::uint32_t> taken;
        std::size_t lines = 0;
        // The callback changes plain locals without a lock, so its calls must not overlap. It has
        // to come for members without hits too, or taken would be shorter than order.
        searchInOrder(index, order, pattern, threads,
                      [&](std::uint32_t member, std::vector<TextHit> &&hits) {
                          taken.push_back(member);
                          for (const TextHit &h : hits)
                              lines += h.member == member && member % 3 == 0;
                          return true;
                      });
        EXPECT_EQ(taken, order);
        EXPECT_EQ(lines, 14u);
        taken.clear();
        searchInOrder(index, order, pattern, threads, [&](std::uint32_t member, auto &&) {
            taken.push_back(member);
            // The third call returns false, and a fourth would show up in taken. The list must
            // therefore end after 25, 26 and 27, also when several threads are at work.
            return taken.size() < 3;
        });
        EXPECT_EQ(taken, (std::vector<std::uint32_t>{25, 26, 27}));
    }
}

} // namespace
