// The VB tokenizer: the tricky cases by table, and tokens that rebuild every line they came
// from, on random bytes and on every fixture.

#include "core/vb/tokenizer.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace tovrik;
using namespace tovrik::test;

namespace {

// Short names for the expected strings of the tables. The switch has no default, so a compiler
// that checks enum switches can point out a new kind; until it is added here, that kind renders as
// "?".
const char *kindName(TokenKind k)
{
    switch (k) {
    case TokenKind::Whitespace: return "Ws";
    case TokenKind::Keyword: return "Kw";
    case TokenKind::Identifier: return "Id";
    case TokenKind::Number: return "Nu";
    case TokenKind::String: return "St";
    case TokenKind::Comment: return "Cm";
    case TokenKind::Preprocessor: return "Pp";
    case TokenKind::Attribute: return "At";
    case TokenKind::Operator: return "Op";
    case TokenKind::Continuation: return "Co";
    }
    return "?";
}

/// The tokens but whitespace, as "Kw[Dim] Id[x]".
std::string render(std::string_view line, const std::vector<Token> &tokens)
{
    std::string out;
    for (const Token &t : tokens) {
        // Blanks are left out to keep the tables readable. They are still checked, because rebuild
        // needs them to arrive at the full line.
        if (t.kind == TokenKind::Whitespace)
            continue;
        if (!out.empty())
            out += ' ';
        out += kindName(t.kind);
        out += '[';
        // Tokens hold offsets and no text, so the line passed in must be the one they were cut
        // from.
        out += line.substr(t.begin, t.length);
        out += ']';
    }
    return out;
}

// Joins the tokens' text and checks on the way that each begins where the one before ended and is
// not empty. That rules out gaps and overlaps; a tail without tokens shows only when the caller
// compares the result with the line. The checks are EXPECT, as an ASSERT cannot be used in a
// function that returns a value.
std::string rebuild(std::string_view line, const std::vector<Token> &tokens)
{
    std::string out;
    std::size_t at = 0;
    for (const Token &t : tokens) {
        EXPECT_EQ(t.begin, at) << "tokens must follow one another";
        EXPECT_GT(t.length, 0u);
        out += line.substr(t.begin, t.length);
        at = t.begin + t.length;
    }
    return out;
}

struct LineCase
{
    const char *name;
    std::string line;
    std::string tokens;
    // What the line hands on to the next one. The cases that leave it out expect that nothing
    // continues.
    TokenState::Continued continued = TokenState::Continued::No;
};
std::ostream &operator<<(std::ostream &out, const LineCase &c) { return out << c.name; }

class TokenizeLine : public testing::TestWithParam<LineCase> {};

TEST_P(TokenizeLine, GivesTheTokens)
{
    const auto &c = GetParam();
    std::vector<Token> tokens;
    // A fresh state means that the line continues nothing and is not read as part of an object
    // definition.
    const TokenState after = tokenizeLine(c.line, TokenState{}, tokens);
    EXPECT_EQ(render(c.line, tokens), c.tokens);
    EXPECT_EQ(rebuild(c.line, tokens), c.line);
    EXPECT_EQ(after.continued, c.continued);
}

using C = TokenState::Continued;

// Rem opens a comment only as a whole word where a statement can start: at the beginning, after a
// colon or after a line number. A comment continues when a blank and an underscore end it, so
// "a_b" does not count, nor does the 5F that is the second byte of 83 5F.
INSTANTIATE_TEST_SUITE_P(Comments, TokenizeLine, testing::Values(
    LineCase{"rem", "Rem hello", "Cm[Rem hello]"},
    LineCase{"rem any case", "  REM", "Cm[REM]"},
    LineCase{"remark is a name", "Remark = 1", "Id[Remark] Op[=] Nu[1]"},
    LineCase{"rem suffixed is a name", "Rem$ = 1", "Id[Rem$] Op[=] Nu[1]"},
    LineCase{"rem after colon", "x = 1: Rem c", "Id[x] Op[=] Nu[1] Op[:] Cm[Rem c]"},
    LineCase{"rem after a line number", "10 Rem c", "Nu[10] Cm[Rem c]"},
    LineCase{"quote in string", "s = \"it's\" ' c", "Id[s] Op[=] St[\"it's\"] Cm[' c]"},
    LineCase{"doubled quotes", "s = \"a\"\"b\" & t", "Id[s] Op[=] St[\"a\"\"b\"] Op[&] Id[t]"},
    LineCase{"unclosed string", "s = \"abc", "Id[s] Op[=] St[\"abc]"},
    LineCase{"continued comment", "' a _", "Cm[' a _]", C::Comment},
    LineCase{"comment with inner underscore", "' a_b", "Cm[' a_b]"},
    LineCase{"trail byte 5F ends no comment", "' \x83\x5F", "Cm[' \x83\x5F]"}));

// An underscore continues the line if it stands apart from a name and only blanks follow. At the
// end of "a_" it is part of the name, and before "y" it is an operator.
INSTANTIATE_TEST_SUITE_P(Continuations, TokenizeLine, testing::Values(
    LineCase{"at the end", "x = a + _", "Id[x] Op[=] Id[a] Op[+] Co[_]", C::Code},
    LineCase{"blanks after it", "Call f(a, _  \t", "Kw[Call] Id[f] Op[(] Id[a] Op[,] Co[_]",
             C::Code},
    LineCase{"in a name", "my_var = a_", "Id[my_var] Op[=] Id[a_]"},
    LineCase{"not at the end", "x = _ y", "Id[x] Op[=] Op[_] Id[y]"},
    LineCase{"trail byte 5F is no underscore", "a = \x83\x5F", "Id[a] Op[=] Id[\x83\x5F]"},
    LineCase{"in a string", "s = \"a _\"", "Id[s] Op[=] St[\"a _\"]"}));

// A keyword after a dot is a plain name, as in obj.Print. The "!" is a suffix in "z! *" but an
// operator in "rs!Name", where a name follows at once. In "[83 5D]" the 5D is a trail byte that
// looks like "]", and the name must run on to the real bracket.
INSTANTIATE_TEST_SUITE_P(Names, TokenizeLine, testing::Values(
    LineCase{"keywords", "Dim x As Integer", "Kw[Dim] Id[x] Kw[As] Kw[Integer]"},
    LineCase{"any case", "dim X as new Class1", "Kw[dim] Id[X] Kw[as] Kw[new] Id[Class1]"},
    LineCase{"member after dot", "obj.Print .End", "Id[obj] Op[.] Id[Print] Op[.] Id[End]"},
    LineCase{"bracketed", "[Select] = [a b]", "Id[[Select]] Op[=] Id[[a b]]"},
    LineCase{"bracket trail byte", "[\x83\x5D]", "Id[[\x83\x5D]]"},
    LineCase{"unclosed bracket", "a[b", "Id[a] Op[[] Id[b]"},
    LineCase{"type suffixes", "x% = y& + z! * w# - c@ & s$",
             "Id[x%] Op[=] Id[y&] Op[+] Id[z!] Op[*] Id[w#] Op[-] Id[c@] Op[&] Id[s$]"},
    LineCase{"bang is no suffix", "v = rs!Name", "Id[v] Op[=] Id[rs] Op[!] Id[Name]"},
    LineCase{"string function", "t = Left$(s, 1)",
             "Id[t] Op[=] Id[Left$] Op[(] Id[s] Op[,] Nu[1] Op[)]"},
    LineCase{"japanese name", "\x95\x5C\x8E\xA6 = \x83\x40" "a",
             "Id[\x95\x5C\x8E\xA6] Op[=] Id[\x83\x40\x61]"},
    LineCase{"half-width kana", "\xB6\xDD = 1", "Id[\xB6\xDD] Op[=] Nu[1]"},
    LineCase{"attribute", "Attribute VB_Name = \"Form1\"", "At[Attribute VB_Name = \"Form1\"]"},
    LineCase{"attribute word as member", "x.Attribute = 1", "Id[x] Op[.] Id[Attribute] Op[=] Nu[1]"}));

// A "#" opens a date only if a date and its closing "#" follow. In "Put #1, , #1/2/2000#" there is
// a later "#", but "1, , " is no date, so the first one is an operator and 1 a number of its own.
INSTANTIATE_TEST_SUITE_P(Numbers, TokenizeLine, testing::Values(
    LineCase{"suffixes and radixes", "n = 1# + &HFF& + &O17 + &h1f",
             "Id[n] Op[=] Nu[1#] Op[+] Nu[&HFF&] Op[+] Nu[&O17] Op[+] Nu[&h1f]"},
    LineCase{"fractions", "f = 1.5E+3 * .5 + 2D-1", "Id[f] Op[=] Nu[1.5E+3] Op[*] Nu[.5] Op[+] Nu[2D-1]"},
    LineCase{"date", "d = #1/2/2000#", "Id[d] Op[=] Nu[#1/2/2000#]"},
    LineCase{"time", "t = #12:30:00 PM#", "Id[t] Op[=] Nu[#12:30:00 PM#]"},
    LineCase{"file number", "Print #1, x", "Kw[Print] Op[#] Nu[1] Op[,] Id[x]"},
    LineCase{"file number then date", "Put #1, , #1/2/2000#",
             "Kw[Put] Op[#] Nu[1] Op[,] Op[,] Nu[#1/2/2000#]"},
    LineCase{"operators", "If a <> b And c >= d Then f x:=1",
             "Kw[If] Id[a] Op[<>] Id[b] Kw[And] Id[c] Op[>=] Id[d] Kw[Then] Id[f] Id[x] Op[:=] Nu[1]"}));

// A directive is one token up to its comment or the end of the line, blanks included, hence the
// space before the bracket in the Const case. An apostrophe inside quotes starts no comment.
INSTANTIATE_TEST_SUITE_P(Directives, TokenizeLine, testing::Values(
    LineCase{"if", "#If Win32 Then", "Pp[#If Win32 Then]"},
    LineCase{"indented end if", "  #End If", "Pp[#End If]"},
    LineCase{"const with comment", "#Const DEBUG_ = 1 ' on", "Pp[#Const DEBUG_ = 1 ] Cm[' on]"},
    LineCase{"date at line start is none", "#1/2/2000#", "Nu[#1/2/2000#]"},
    LineCase{"quote inside", "#If X = \"a'b\" Then", "Pp[#If X = \"a'b\" Then]"}));

TEST(Tokenizer, ContinuedLinesKeepWhatTheyContinue)
{
    std::vector<Token> tokens;
    // Each state returned is fed to the next call, which is how a line learns what it continues.
    // The token list is cleared by hand between calls, so the test does not depend on tokenizeLine
    // doing it.
    TokenState s = tokenizeLine("' a _", {}, tokens);
    tokens.clear();
    s = tokenizeLine("Dim x", s, tokens);
    EXPECT_EQ(render("Dim x", tokens), "Cm[Dim x]");
    EXPECT_EQ(s.continued, C::No);

    // A continued statement: "#" and Attribute on the next line are no directive.
    tokens.clear();
    s = tokenizeLine("d = _", {}, tokens);
    tokens.clear();
    s = tokenizeLine("#1/2/2000#", s, tokens);
    EXPECT_EQ(render("#1/2/2000#", tokens), "Nu[#1/2/2000#]");
    tokens.clear();
    s = tokenizeLine("x = 1 + _", {}, tokens);
    tokens.clear();
    tokenizeLine("  Rem", s, tokens);
    // In the middle of a statement Rem is a keyword and opens no comment.
    EXPECT_EQ(render("  Rem", tokens), "Kw[Rem]");
}

// The definition runs from the first line to the End that closes the outer Begin, eight lines in
// all. The indented End closes only the button, so nesting has to be counted.
TEST(Tokenizer, ObjectDefinitionLinesAreMarked)
{
    const std::string text = crlf({"VERSION 5.00", "Object = \"{1}#1.0#0\"; \"x.ocx\"",
                                   "Begin VB.Form Form1", "   Begin VB.CommandButton cmdOK",
                                   "      BeginProperty Font", "      EndProperty", "   End",
                                   "End", "Attribute VB_Name = \"Form1\"", "Begin = 1"});
    TokenReader reader(text, true);
    std::vector<bool> object;
    std::vector<std::string> rendered;
    while (reader.next()) {
        object.push_back(reader.after().objectLine);
        // Rendered into a string of its own at once, since the reader's line and tokens are those
        // of the current round.
        rendered.push_back(render(reader.line().text, reader.tokens()));
    }
    EXPECT_EQ(object, (std::vector<bool>{true, true, true, true, true, true, true, true, false,
                                         false}));
    EXPECT_EQ(rendered[2], "Kw[Begin] Id[VB] Op[.] Id[Form] Id[Form1]");
    EXPECT_EQ(rendered[9], "Id[Begin] Op[=] Nu[1]");

    // Told that there is no object definition, the reader must take even a first line that starts
    // with Begin as code.
    TokenReader module("Begin = 1\r\n", false);
    ASSERT_TRUE(module.next());
    EXPECT_FALSE(module.after().objectLine);
}

/// A made-up code page where every byte beyond ASCII leads two: the step is what decides.
std::size_t twoByteStep(std::string_view, std::size_t)
{
    return 2;
}

// The byte 83 stands right before the closing quote. In CP932 a quote cannot be a second byte, so
// 83 stands alone and the string closes. With a step of 2 the quote is swallowed, and the string
// runs on to the end of the line.
TEST(Tokenizer, TheCharacterStepIsAParameter)
{
    const std::string line = "s = \"\x83\" & t";
    std::vector<Token> cp932;
    tokenizeLine(line, {}, cp932);
    EXPECT_EQ(render(line, cp932), "Id[s] Op[=] St[\"\x83\"] Op[&] Id[t]");
    std::vector<Token> other;
    tokenizeLine(line, {}, other, twoByteStep);
    EXPECT_EQ(render(line, other), "Id[s] Op[=] St[\"\x83\" & t]");
}

// No expected tokens here, only the rule that they add up to the line again, whatever bytes it
// holds.
TEST(Tokenizer, TokensRebuildRandomLines)
{
    static const char kAlphabet[] =
        " \t_'\"#[]&HhOoRrEeMm1/:.!$%@()=<>,AaZ\x83\x5F\x5C\x40\x81\xFC\x7F\xB6";
    const std::string alphabet(kAlphabet, sizeof kAlphabet); // the closing NUL too
    // The seed is fixed and the standard lays down this generator's numbers, so a failing line
    // comes back on the next run.
    std::mt19937 random(17);
    std::vector<Token> tokens;
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = random() % 40;
        std::string line;
        // Each fourth round draws from all 256 byte values; the others draw from the alphabet,
        // where quotes, marks and trail bytes meet far more often.
        for (std::size_t k = 0; k < length; ++k)
            line += round % 4 == 0 ? static_cast<char>(random() % 256)
                                   : alphabet[random() % alphabet.size()];
        for (const C continued : {C::No, C::Code, C::Comment}) {
            TokenState state = initialTokenState(round % 2 == 0);
            // Set after initialTokenState, so that each line is tried as a fresh one, as continued
            // code and as a continued comment.
            state.continued = continued;
            tokens.clear();
            tokenizeLine(line, state, tokens);
            ASSERT_EQ(rebuild(line, tokens), line) << testing::PrintToString(line);
        }
    }
}

TEST(Tokenizer, TokensRebuildEveryFixture)
{
    std::size_t files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(fixturesDir())) {
        if (!entry.is_regular_file())
            continue;
        const std::string bytes = readBytes(entry.path().string());
        // All fixture files are read as if they began with an object definition, whatever their
        // type, since the rule must hold for any content.
        TokenReader reader(bytes, true);
        while (reader.next())
            ASSERT_EQ(rebuild(reader.line().text, reader.tokens()), reader.line().text)
                << entry.path() << ":" << reader.lineNumber();
        ++files;
    }
    // Keeps the test from passing on an empty or nearly empty fixture directory.
    EXPECT_GT(files, 10u);
}

} // namespace
