/*
 * Runs the line-splitting and file-reading functions against texts built for their edges and paths
 * that must be refused. A table first pins splitLines to written-out lines and offsets; the
 * chunked-read tests then use splitLines on the whole text as the measure for what arrives in
 * pieces, so look at the table first when both fail. CountingProgress records how far a read went
 * and can stop it. Refusals are compared as returned error numbers.
 */
#include "core/text/errors.h"
#include "core/text/textfile.h"
#include "tests/support/testsupport.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tovrik;

// One row of the table: the input, and for each expected line its text without the end mark and
// the byte offset where it starts.
struct SplitCase
{
    const char *name;
    std::string_view input;
    std::vector<std::string_view> lines;
    std::vector<std::size_t> offsets;
    LineEnds ends = LineEnds::Any;
};
std::ostream &operator<<(std::ostream &out, const SplitCase &c) { return out << c.name; }

class SplitLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, KeepsTextAndOffsets)
{
    const auto &c = GetParam();
    std::vector<std::string_view> got;
    std::vector<std::size_t> offsets;
    for (const auto &line : splitLines(c.input, c.ends)) {
        got.push_back(line.text);
        offsets.push_back(line.offset);
    }
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(offsets, c.offsets);
}

// Offsets count from 0 and step over the end mark: in cr_only_then_lf, a is at 0, b at 2 after one
// CR, c at 5 after CR LF and d at 7 after LF. A mark at the very end opens no further empty line.
INSTANTIATE_TEST_SUITE_P(Ends, SplitLines, testing::Values(
    SplitCase{"empty", "", {}, {}},
    SplitCase{"crlf", "a\r\nb\r\n", {"a", "b"}, {0, 3}},
    SplitCase{"lf", "a\nb", {"a", "b"}, {0, 2}},
    SplitCase{"lone_cr", "a\rb\r\n", {"a", "b"}, {0, 2}},
    SplitCase{"blank_lines", "\r\n\n", {"", ""}, {0, 2}},
    SplitCase{"last_line_unended", "x\r\nyz", {"x", "yz"}, {0, 3}},
    SplitCase{"cr_only", "a\rb\rc", {"a", "b", "c"}, {0, 2, 4}},
    SplitCase{"cr_only_then_lf", "a\rb\r\nc\nd\r", {"a", "b", "c", "d"}, {0, 2, 5, 7}},
    SplitCase{"lf_cr_is_two_ends", "a\n\rb", {"a", "", "b"}, {0, 2, 3}},
    SplitCase{"trail_byte_5c_is_not_an_end", "\x95\x5C\r\n", {"\x95\x5C"}, {0}},
    // Texts the program builds end their lines with CR LF; a lone CR or LF stays in the line.
    SplitCase{"crlf_only", "a\r\nb\r\n", {"a", "b"}, {0, 3}, LineEnds::CrLfOnly},
    SplitCase{"crlf_only_keeps_lone_ends", "a\rb\nc\r\nd", {"a\rb\nc", "d"}, {0, 7},
              LineEnds::CrLfOnly},
    SplitCase{"crlf_only_lf_first", "\na\r\n", {"\na"}, {0}, LineEnds::CrLfOnly},
    SplitCase{"crlf_only_cr_before_the_end", "a\r\r\n\r\n", {"a\r", ""}, {0, 4},
              LineEnds::CrLfOnly},
    SplitCase{"crlf_only_cr_at_the_end", "a\r", {"a\r"}, {0}, LineEnds::CrLfOnly},
    SplitCase{"crlf_only_lf_cr", "a\n\rb", {"a\n\rb"}, {0}, LineEnds::CrLfOnly}));

TEST(ReadWholeFile, ReadsAndRefusesWithClassicNumbers)
{
    test::ScratchDir dir;
    const auto path = dir.write("a.bas", "x\r\n");
    EXPECT_EQ(readWholeFile(path).bytes, "x\r\n");
    // A missing file and a missing folder both fail with ENOENT on POSIX, yet two different
    // numbers are expected, so errno alone cannot decide between them.
    EXPECT_EQ(readWholeFile(dir.path("missing.bas")).error, err::FileNotFound);
    EXPECT_EQ(readWholeFile(dir.path("no/such/a.bas")).error, err::PathNotFound);
    EXPECT_EQ(readWholeFile(dir.path()).error, err::PathFileAccess) << "a folder";
    EXPECT_EQ(readWholeFile(path + "/x").error, err::PathNotFound) << "a file used as folder";
    EXPECT_EQ(readWholeFile("").error, err::FileNotFound);

    const auto fifo = dir.path("pipe.bas");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a reader
    // that opened it plainly would hang the test run instead of failing.
    EXPECT_EQ(readWholeFile(fifo).error, err::PathFileAccess) << "a pipe must not block";
    EXPECT_EQ(readFileHead("/dev/zero", 1).error, err::PathFileAccess);
}

TEST(ReadWholeFile, TellsAMissingFileFromAFileInTheWay)
{
    test::ScratchDir dir;
    const auto path = dir.write("a.ini", "x");
    // Set with chmod because the umask may take bits away at creation. The comparison below wants
    // the permission bits alone, without the file type bits that stat puts in st_mode.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const FileBytes file = readWholeFile(path);
    EXPECT_FALSE(file.missing);
    EXPECT_EQ(file.mode, 0640u) << "kept for whoever rewrites the file";
    EXPECT_TRUE(readWholeFile(dir.path("none.ini")).missing);
    EXPECT_TRUE(readWholeFile(dir.path("no/such/a.ini")).missing);
    // The error number is the same as for a missing folder; the missing flag is what tells the two
    // apart.
    const FileBytes inTheWay = readWholeFile(path + "/a.ini");
    EXPECT_FALSE(inTheWay.missing) << "a file where a folder should be cannot be made good";
    EXPECT_EQ(inTheWay.error, err::PathNotFound);
}

TEST(LineReader, GivesEachEndMarkItsOwnLength)
{
    struct Case
    {
        std::string_view text;
        // Length of each end mark in bytes: 2 for CR LF, 1 for a lone CR or LF, 0 for a last line
        // with no mark.
        std::vector<int> ends;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {2, 2}}, {"a\nb", {1, 0}},      {"a\rb\r", {1, 1}},
        {"a\r", {1}},           {"a\r\nb\r", {2, 1}}, {"a\rb\r\n", {1, 2}},
    };
    for (const Case &c : cases) {
        LineReader reader(c.text);
        std::vector<int> ends;
        std::size_t covered = 0;
        for (Line line; reader.next(line);) {
            ends.push_back(line.endLength);
            // Overwritten for each line, so the last one decides: for "a\rb\r\n" it is offset 2 +
            // 1 byte of text + 2 for the mark = 5, the size of the input. Counting a final lone CR
            // as 2 would run past the end.
            covered = line.offset + line.text.size() + static_cast<std::size_t>(line.endLength);
        }
        EXPECT_EQ(ends, c.ends) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(covered, c.text.size()) << "the marks claim exactly the bytes there are";
    }
}

TEST(ReadWholeFile, MapsPermissionErrors)
{
    // Tests run as root, where a chmod cannot make a file unreadable; check the mapping.
    EXPECT_EQ(errorFromErrno(EACCES), err::PermissionDenied);
    EXPECT_EQ(errorFromErrno(EISDIR), err::PathFileAccess);
    EXPECT_EQ(errorFromErrno(EIO), err::DeviceIO);
}

// Reading in pieces must give exactly the lines of reading whole, wherever the pieces are
// cut: inside CR LF, after a final CR, in the middle of a line longer than a piece.
TEST(ReadInChunks, PiecesCutIntoTheSameLinesAsTheWholeFile)
{
    test::ScratchDir dir;
    const std::vector<std::string> texts = {
        "",
        "a",
        "\r\n",
        "ab\r\ncd\r\n",
        "ab\rcd\ref\r",
        "line one\r\nline two\nline three\rline four",
        std::string(100, 'x') + "\r\n" + std::string(37, 'y') + "\r" + std::string(5, 'z'),
        "\r\r\n\n\r",
        "\x95\x5C\r\n\x95\r\n",
        // CR LF and CR CR LF across the 16- and 17-byte boundaries
        std::string(15, 'x') + "\r\ny\r\n" + std::string(12, 'z') + "\r\r\nw",
        std::string(16, 'x') + "\r" + std::string(15, 'y') + "\r\n",
    };
    for (const std::string &text : texts) {
        const auto path = dir.write("a.bas", text);
        std::vector<std::string> whole;
        for (const Line &l : splitLines(text))
            whole.emplace_back(l.text);
        // With 15 x before CR LF, the CR is the 16th byte and the LF the 17th. A plain cut after
        // 16 would leave the LF to open the next piece, where splitLines would see an empty line
        // that the whole text does not have. 1024 is longer than any of the texts.
        for (std::size_t chunk : {16u, 17u, 23u, 64u, 1024u}) {
            std::vector<std::string> pieced;
            std::size_t calls = 0;
            const int error = readInChunks(
                path,
                [&](std::string_view piece) {
                    ++calls;
                    for (const Line &l : splitLines(piece))
                        pieced.emplace_back(l.text);
                },
                chunk);
            EXPECT_EQ(error, 0);
            EXPECT_EQ(pieced, whole) << "chunk " << chunk << " of " << testing::PrintToString(text);
            // An empty file never calls back, and one with content calls at least once.
            EXPECT_EQ(calls == 0, text.empty());
        }
    }
}

namespace {

/// Whether got are the lines of text, those over longest bytes perhaps cut, yet to no
/// fewer than longest + 1 bytes.
bool sameLinesOrCut(const std::vector<std::string> &got, std::string_view text,
                    std::size_t longest)
{
    const std::vector<Line> lines = splitLines(text);
    // The count must match first: the rest of a cut line may not turn up as a line of its own, nor
    // may a cut swallow the line after it.
    if (got.size() != lines.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::string_view whole = lines[i].text;
        // With longest 7, a 40-byte line may arrive as any prefix of 8 bytes or more, while a line
        // of 8 bytes or fewer must arrive whole.
        const bool cut = whole.size() > longest + 1 && got[i].size() >= longest + 1 &&
                         whole.starts_with(got[i]);
        if (got[i] != whole && !cut)
            return false;
    }
    return true;
}

/// Says how far a read went; stops it after stopAfter questions.
struct CountingProgress : ReadProgress
{
    explicit CountingProgress(std::size_t stopAfter = SIZE_MAX) : stopAfter(stopAfter) {}
    // Answers false on call number stopAfter: with 1, calls becomes 1 and 1 < 1 fails at the first
    // question. The default SIZE_MAX lets a read run to its end. The position is stored before the
    // answer, so it also tells where a stopped read stood.
    bool keepGoing(std::size_t d, std::size_t t) override
    {
        EXPECT_GE(d, done) << "never backwards";
        done = d;
        total = t;
        return ++calls < stopAfter;
    }
    std::size_t stopAfter;
    std::size_t calls = 0;
    std::size_t done = 0;
    std::size_t total = 0;
};

} // namespace

// A line longer than the bound may arrive cut, never below one byte over it; the lines
// around it are whole, wherever the pieces and the long line's end mark fall.
TEST(ReadInChunks, LongLinesArriveCutAndTheOthersWhole)
{
    test::ScratchDir dir;
    const std::vector<std::string> texts = {
        std::string(100, 'x'),
        std::string(100, 'x') + "\r\n",
        "a\r\n" + std::string(40, 'x') + "\r\nb\r\n",
        "a\n" + std::string(40, 'x') + "\nb",
        "a\r" + std::string(40, 'x') + "\rb\r",
        std::string(31, 'x') + "\r" + std::string(33, 'y') + "\r\n" + std::string(47, 'z'),
        std::string(63, 'x') + "\r\r\n\n" + std::string(64, 'y') + "\r",
        "ab\r\ncd\r\n",
    };
    for (const std::string &text : texts) {
        const auto path = dir.write("a.bas", text);
        // With 0, a long line may shrink to 1 byte but not disappear. 200 is longer than every
        // text, so there sameLinesOrCut accepts nothing but exact lines.
        for (std::size_t longest : {0u, 1u, 7u, 15u, 30u, 200u}) {
            for (std::size_t chunk : {16u, 17u, 23u, 64u}) {
                std::vector<std::string> pieced;
                ChunkedRead how;
                how.chunk = chunk;
                how.longestLine = longest;
                const int error = readInChunksWhile(
                    path,
                    [&](std::string_view piece) {
                        for (const Line &l : splitLines(piece))
                            pieced.emplace_back(l.text);
                        return true;
                    },
                    how);
                EXPECT_EQ(error, 0);
                EXPECT_TRUE(sameLinesOrCut(pieced, text, longest))
                    << testing::PrintToString(pieced) << "\n"
                    << "longest " << longest << ", chunk " << chunk << " of "
                    << testing::PrintToString(text);
            }
        }
    }
}

TEST(ReadInChunks, ProgressSeesEveryByteAndCanStopTheRead)
{
    test::ScratchDir dir;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    const auto path = dir.write("a.bas", text);

    CountingProgress all;
    ChunkedRead how;
    how.chunk = 256;
    how.progress = &all;
    std::size_t handed = 0;
    EXPECT_EQ(readInChunksWhile(path, [&](std::string_view p) { handed += p.size(); return true; },
                                how),
              err::None);
    EXPECT_EQ(handed, text.size());
    EXPECT_EQ(all.done, text.size());
    EXPECT_EQ(all.total, text.size());
    EXPECT_GT(all.calls, 1u);

    CountingProgress first(1);
    how.progress = &first;
    // Still holds the total of the first read; without this reset the check for nothing handed
    // over would fail.
    handed = 0;
    EXPECT_EQ(readInChunksWhile(path, [&](std::string_view p) { handed += p.size(); return true; },
                                how),
              err::UserInterrupt);
    EXPECT_EQ(first.calls, 1u);
    EXPECT_EQ(handed, 0u) << "nothing handed over once stopped";
    EXPECT_LT(first.done, text.size());
}

TEST(ReadWholeFile, ProgressCanStopTheRead)
{
    test::ScratchDir dir;
    const std::string text(std::size_t{9} << 20, 'x'); // more than one step of the hook
    const auto path = dir.write("a.bas", text);
    CountingProgress all;
    const FileBytes whole = readWholeFile(path, &all);
    EXPECT_EQ(whole.error, err::None);
    EXPECT_EQ(whole.bytes, text);
    EXPECT_EQ(all.done, text.size());
    EXPECT_EQ(all.total, text.size());

    CountingProgress first(1);
    const FileBytes stopped = readWholeFile(path, &first);
    EXPECT_EQ(stopped.error, err::UserInterrupt);
    // Holds only if the first question comes before all 9 MiB are read, so a text that fits into
    // one step would not do here.
    EXPECT_LT(first.done, text.size());
}

TEST(ReadInChunks, RefusesLikeReadingWhole)
{
    test::ScratchDir dir;
    const auto never = [](std::string_view) { ADD_FAILURE() << "nothing to hand over"; };
    EXPECT_EQ(readInChunks(dir.path("missing.bas"), never), err::FileNotFound);
    EXPECT_EQ(readInChunks(dir.path("no/such/a.bas"), never), err::PathNotFound);
    EXPECT_EQ(readInChunks(dir.path(), never), err::PathFileAccess);
}

// Every place a CR or LF can stand against the sixteen-byte steps, paired or not.
TEST(EndsEveryLineWithCrLf, FindsAnyEndThatIsNotCrLf)
{
    EXPECT_TRUE(tovrik::endsEveryLineWithCrLf(""));
    for (std::size_t lines = 1; lines <= 6; ++lines) {
        std::string text;
        // The runs of x grow by three, so the marks fall at uneven places: with six lines the CRs
        // are at 0, 5, 13, 24, 38 and 55 of 57 bytes, which is three 16-byte steps and 9 bytes
        // over.
        for (std::size_t l = 0; l < lines; ++l)
            text += std::string(l * 3, 'x') + "\r\n";
        EXPECT_TRUE(tovrik::endsEveryLineWithCrLf(text)) << lines;
        EXPECT_EQ(tovrik::countByte(text, '\n'), lines);
        EXPECT_FALSE(tovrik::endsEveryLineWithCrLf(text + "x")) << "no end on the last line";
        for (std::size_t i = 0; i < text.size(); ++i) {
            // One break at a time, at each byte in turn. Erasing a CR moves the later marks one
            // byte back and inserting moves them one forward, so intact pairs meet the 16-byte
            // steps at other places too; putting y over an LF moves nothing.
            std::string broken = text;
            if (text[i] == '\r')
                broken.erase(i, 1); // a bare LF
            else if (text[i] == '\n')
                broken[i] = 'y'; // a lone CR
            else
                broken.insert(i, (i % 2) ? "\r" : "\n");
            EXPECT_FALSE(tovrik::endsEveryLineWithCrLf(broken)) << lines << " at " << i;
        }
    }
}
