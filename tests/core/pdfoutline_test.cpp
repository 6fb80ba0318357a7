// The outline appender against the real readers: poppler's pdfinfo and pdftohtml read the
// title and the bookmarks back, qpdf checks the whole file.

#include "core/listing/pdfoutline.h"
#include "core/text/errors.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>

using namespace tovrik;

namespace {

/// A small PDF as a plain writer makes it: one line of text a page, the pages under one
/// /Pages node or, nested, under two with the media box inherited, and an /Info.
std::string minimalPdf(int pages, bool nested = false)
{
    // The four bytes above 127 in the second line follow the PDF custom of marking the file as
    // binary.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Entry k holds the byte position of object k + 1, from which the cross-reference table is
    // written at the end.
    std::vector<std::size_t> offsets;
    // Numbers objects from 1 in the order of the calls. The references in the bodies are written
    // with fixed numbers, so the calls below must keep their order.
    const auto add = [&](const std::string &body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    // 1 catalog, 2 root node, 3 and 4 inner nodes, 5 font, 6 info, then page and content.
    const int firstPage = 7;
    // With 6 pages, half is 3: node 3 holds pages 0 to 2 and node 4 holds pages 3 to 5.
    const int half = pages / 2;
    const auto kids = [&](int from, int to) {
        std::string k;
        // Each page takes two objects, the page and then its content, so page i is object 7 + 2i:
        // page 0 is 7, page 1 is 9.
        for (int i = from; i < to; ++i)
            k += std::to_string(firstPage + 2 * i) + " 0 R ";
        return "[" + k + "]";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    if (nested) {
        // The media box stands on the root alone, so a reader has to climb two levels from a page
        // to find it.
        add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count " + std::to_string(pages) +
            " /MediaBox [0 0 595 842] >>");
        add("<< /Type /Pages /Parent 2 0 R /Kids " + kids(0, half) + " /Count " +
            std::to_string(half) + " >>");
        add("<< /Type /Pages /Parent 2 0 R /Kids " + kids(half, pages) + " /Count " +
            std::to_string(pages - half) + " >>");
    } else {
        add("<< /Type /Pages /Kids " + kids(0, pages) + " /Count " + std::to_string(pages) +
            " >>");
        // Objects 3 and 4 have no use in the flat form, but they must exist to keep the font at 5,
        // the info at 6 and the first page at 7.
        add("null");
        add("null");
    }
    add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    add("<< /Producer (test) /Title (Old title) >>");
    for (int i = 0; i < pages; ++i) {
        // Must agree with the node whose /Kids lists the page: 2 when flat, else 3 for the first
        // half and 4 for the second.
        const int parent = !nested ? 2 : i < half ? 3 : 4;
        const std::string box = nested ? "" : " /MediaBox [0 0 595 842]";
        add("<< /Type /Page /Parent " + std::to_string(parent) + " 0 R" + box +
            " /Resources << /Font << /F1 5 0 R >> >> /Contents " +
            std::to_string(firstPage + 2 * i + 1) + " 0 R >>");
        const std::string text = "BT /F1 12 Tf 72 770 Td (Page " + std::to_string(i + 1) + ") Tj ET";
        add("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
            "\nendstream");
    }
    const std::size_t xref = pdf.size();
    // The count is one more than the objects written, because the table starts with the free entry
    // of object 0. Two pages give 10 objects and so "0 11".
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n";
    for (std::size_t o : offsets) {
        char line[32];
        // A table entry is exactly 20 bytes, ten digits, five digits, the letter, two spaces and
        // the line end, since readers find an entry by multiplying its number.
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R /Info 6 0 R /ID [<0123> <4567>] >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Gives an empty string when the file cannot be opened.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The program's path, as posix_spawn wants it.
std::string program(const std::string &name)
{
    // posix_spawn does not search PATH, so the first folder that has the program as an executable
    // decides. A name found in none of them is handed on as it is.
    for (const char *folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
        if (::access((folder + name).c_str(), X_OK) == 0)
            return folder + name;
    }
    return name;
}

struct Output
{
    int status = -1;
    std::string out;
};

/// Runs a program found on the usual folders.
Output run(std::vector<std::string> argv)
{
    // One folder and one out.txt serve all calls, so the output is copied into the result before
    // the next run can replace it.
    static const test::ScratchDir dir;
    const std::string out = dir.path("out.txt");
    argv[0] = program(argv[0]);
    const test::ChildRun child = test::runChild(argv, out, "/dev/null");
    return {child.status, readAll(out)};
}

/// The outline as pdftohtml -xml lists it: one line per item, "page:title", indented
/// two spaces per level.
std::string outlineOf(const std::string &pdf)
{
    const Output r = run({"pdftohtml", "-xml", "-stdout", "-i", "-q", pdf});
    std::string out;
    // Starts at -1 so that the first outline tag brings it to 0 and top-level items get no indent.
    int depth = -1;
    // The title is taken as it stands in the XML, with entities not decoded, so the bookmark
    // titles in the cases hold no <, > or &.
    const std::regex token(R"re(<outline>|</outline>|<item page="(\d+)">([^<]*)</item>)re");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), token);
         it != std::sregex_iterator(); ++it) {
        const std::string t = (*it)[0];
        if (t == "<outline>")
            ++depth;
        else if (t == "</outline>")
            --depth;
        else
            out += std::string(2 * depth, ' ') + (*it)[1].str() + ":" + (*it)[2].str() + "\n";
    }
    return out;
}

// Gives "(none)" when pdfinfo prints no title line, which no expected title equals.
std::string titleOf(const std::string &pdf)
{
    const Output r = run({"pdfinfo", pdf});
    std::smatch m;
    if (!std::regex_search(r.out, m, std::regex("Title:[ \t]*([^\n]*)")))
        return "(none)";
    return m[1];
}

struct OutlineCase
{
    const char *name;
    int pages;
    bool nested;
    PdfOutline outline;
    std::string title;   ///< as pdfinfo shows it
    std::string listing; ///< as outlineOf() gives it
};
std::ostream &operator<<(std::ostream &out, const OutlineCase &c) { return out << c.name; }

// Pages count from 0 here, while pdftohtml counts from 1: mark("Main", 0) is listed as "1:Main".
// The height of 20 is measured from the top of the page, and outlineOf() does not show it.
PdfBookmark mark(std::string title, int page, std::vector<PdfBookmark> children = {})
{
    PdfBookmark b;
    b.title = std::move(title);
    b.page = page;
    b.y = 20;
    b.children = std::move(children);
    return b;
}

// Each row pairs an outline with the text that outlineOf() must give for it. In the nested rows
// the marks fall on both sides of the split: of 6 pages, index 2 is the last under the first node
// and index 3 the first under the second; of 200 pages, index 100 is the first under the second.
// An empty bookmark list expects an empty listing, and an empty title expects the one already in
// the file.
const OutlineCase kOutlineCases[] = {
    {"one file's sections", 3, false,
     {"Module1.bas", {mark("Main", 0), mark("Form_Load", 1), mark("Command1_Click", 2)}},
     "Module1.bas", "1:Main\n2:Form_Load\n3:Command1_Click\n"},
    {"members with their sections", 4, false,
     {"Project1.vbp",
      {mark("Form1.frm", 0, {mark("Form_Load", 0), mark("Command1_Click", 1)}),
       mark("Module1.bas", 2, {mark("Main", 3)})}},
     "Project1.vbp", "1:Form1.frm\n  1:Form_Load\n  2:Command1_Click\n3:Module1.bas\n  4:Main\n"},
    {"Japanese", 2, false,
     {"販売管理.vbp", {mark("frm受注.frm", 0, {mark("cmd登録_Click", 1)}), mark("日本語𠀋", 1)}},
     "販売管理.vbp", "1:frm受注.frm\n  2:cmd登録_Click\n2:日本語𠀋\n"},
    {"characters that mean something in PDF and XML", 1, false,
     {"a (b) \\ <c>", {mark("x (y) \\z", 0)}}, "a (b) \\ <c>", "1:x (y) \\z\n"},
    {"pages under nested nodes", 6, true,
     {"Nested", {mark("first", 0), mark("third", 2), mark("fourth", 3), mark("last", 5)}},
     "Nested", "1:first\n3:third\n4:fourth\n6:last\n"},
    // Read pages leave memory as the walk goes on; what comes after them is still read.
    {"more pages than stay resident at once", 200, true,
     {"Long", {mark("first", 0), mark("middle", 100), mark("last", 199)}}, "Long",
     "1:first\n101:middle\n200:last\n"},
    {"a title alone keeps the file without outline", 2, false, {"Only a title", {}},
     "Only a title", ""},
    {"bookmarks without a title keep the old title", 2, false, {"", {mark("p2", 1)}},
     "Old title", "2:p2\n"},
};

class OutlineRead : public testing::TestWithParam<OutlineCase> {};

// Writes the PDF, adds the outline to the file in place and then asks three separate programs
// about the result. A missing program fails the case, as there is no skip.
TEST_P(OutlineRead, RealReadersSeeTitleAndBookmarks)
{
    const OutlineCase &c = GetParam();
    const test::ScratchDir dir;
    const std::string original = minimalPdf(c.pages, c.nested);
    const std::string path = dir.write("listing.pdf", original);
    const PdfOutlineResult r = addPdfOutline(path, c.outline);
    ASSERT_EQ(r.error, 0) << r.reason;

    const std::string written = readAll(path);
    // The update may only be appended: the offsets in the old table count from the start of the
    // file and hold only while those bytes do not move.
    ASSERT_TRUE(written.starts_with(original)) << "the old bytes stay as they were";
    EXPECT_EQ(titleOf(path), c.title);
    EXPECT_EQ(outlineOf(path), c.listing);
    const Output check = run({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos)
        << check.out;
}

INSTANTIATE_TEST_SUITE_P(Trees, OutlineRead, testing::ValuesIn(kOutlineCases));

// The second call starts from a file that already ends in an update. Only the new title and
// bookmark may show; a and b must be gone.
TEST(PdfOutline, SecondUpdateReplacesTheFirst)
{
    const test::ScratchDir dir;
    const std::string path = dir.write("twice.pdf", minimalPdf(3));
    ASSERT_TRUE(addPdfOutline(path, {"First", {mark("a", 0), mark("b", 1)}}));
    ASSERT_TRUE(addPdfOutline(path, {"Second", {mark("c", 2)}}));
    EXPECT_EQ(titleOf(path), "Second");
    EXPECT_EQ(outlineOf(path), "3:c\n");
    EXPECT_EQ(run({"qpdf", "--check", path}).status, 0);
}

TEST(PdfOutline, OpenBookmarkCountsItsChildren)
{
    // Open, the root counts the member and its two sections, 3, and the member counts 2. Closed,
    // the root counts only the member, 1, and the member carries -2, the minus sign being how PDF
    // marks a closed item.
    PdfBookmark member = mark("member", 0, {mark("s1", 0), mark("s2", 1)});
    member.open = true;
    std::string update;
    ASSERT_TRUE(pdfOutlineUpdate(minimalPdf(2), {"t", {member}}, update));
    EXPECT_NE(update.find("/Type /Outlines /First"), std::string::npos);
    EXPECT_NE(update.find("/Count 3 >>"), std::string::npos) << update;
    EXPECT_NE(update.find("/Count 2 /Dest"), std::string::npos) << update;
    member.open = false;
    ASSERT_TRUE(pdfOutlineUpdate(minimalPdf(2), {"t", {member}}, update));
    EXPECT_NE(update.find("/Count 1 >>"), std::string::npos) << update;
    EXPECT_NE(update.find("/Count -2 /Dest"), std::string::npos) << update;
}

// PDF measures upwards from the bottom of the page, so 100.25 below the top of an 842-point page
// is 842 - 100.25 = 741.75. Object 7 is the first page, and each null leaves the reader's own
// value for the left edge or the zoom.
TEST(PdfOutline, DestinationIsMeasuredFromThePageTop)
{
    PdfBookmark b = mark("x", 0);
    b.y = 100.25;
    std::string update;
    ASSERT_TRUE(pdfOutlineUpdate(minimalPdf(1), {"", {b}}, update));
    EXPECT_NE(update.find("/Dest [7 0 R /XYZ null 741.75 null]"), std::string::npos) << update;
}

// Works on a descriptor that stays open, first with a good file and then with broken bytes put in
// its place.
TEST(PdfOutline, AppendsToAnOpenScratchFile)
{
    const test::ScratchDir dir;
    const std::string original = minimalPdf(2);
    const std::string path = dir.write("scratch.pdf", original);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(appendPdfOutline(fd, {"Scratch", {mark("p1", 0)}}));
    const std::string broken = "%PDF-1.4\nnothing else\n";
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    // pwrite names its own offset, so it does not matter where the earlier append left the file
    // position.
    ASSERT_EQ(::pwrite(fd, broken.data(), broken.size(), 0), static_cast<ssize_t>(broken.size()));
    EXPECT_EQ(appendPdfOutline(fd, {"x", {}}).error, err::BadFileFormat);
    ::close(fd);
    EXPECT_EQ(readAll(path), broken) << "a refused file is left as it was";
}

// U+2000B lies past 16 bits and takes two units: less 0x10000 it is 0x1000B, whose upper part 0x40
// gives D840 and whose lower ten bits 0x00B give DC0B. Bytes that are not UTF-8 become FFFD one by
// one, so a character cut to two bytes gives two of them, and the text after a bad byte is kept.
TEST(PdfTextString, Utf16BigEndianWithMark)
{
    EXPECT_EQ(pdfTextString(""), "<FEFF>");
    EXPECT_EQ(pdfTextString("A("), "<FEFF00410028>");
    EXPECT_EQ(pdfTextString("日本"), "<FEFF65E5672C>");
    EXPECT_EQ(pdfTextString("\xF0\xA0\x80\x8B"), "<FEFFD840DC0B>"); // U+2000B
    // The literal is split because the b would otherwise be read as another hex digit of the
    // escape.
    EXPECT_EQ(pdfTextString("a\xFF" "b"), "<FEFF0061FFFD0062>");
    EXPECT_EQ(pdfTextString("\xE6\x97"), "<FEFFFFFDFFFD>"); // cut short
}

/// Replaces the first from in text by to.
std::string edited(std::string text, std::string_view from, std::string_view to)
{
    // Text without the searched part comes back unchanged; a case built on a wrong pattern would
    // then hold a good file and fail for want of an error.
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct RefusedCase
{
    const char *name;
    std::string pdf;
    int error;
};
std::ostream &operator<<(std::ostream &out, const RefusedCase &c) { return out << c.name; }

std::vector<RefusedCase> refusedCases()
{
    const std::string good = minimalPdf(2);
    // The "0 " belongs to the table's heading and keeps the search from stopping at the word
    // startxref, which a position follows.
    const std::size_t xref = good.rfind("xref\n0 ");
    // The cut at xref + 40 keeps the 10-byte heading, the entry of object 0 and the ten digits of
    // the next, so neither the rest of the table nor a trailer follows. In the cross-reference
    // stream the object starts at 9, just past the header line, which is where startxref points.
    // The looping /Prev holds the position of its own table, so following it would never end.
    return {
        {"empty", "", err::BadFileFormat},
        {"not a PDF", "hello", err::BadFileFormat},
        {"cut before the trailer", good.substr(0, xref + 40), err::BadFileFormat},
        {"no startxref", edited(good, "startxref", "startxreg"), err::BadFileFormat},
        {"startxref past the end", edited(good, "startxref\n" + std::to_string(xref), "startxref\n99999999"),
         err::BadFileFormat},
        {"startxref into an object", edited(good, "startxref\n" + std::to_string(xref), "startxref\n9"),
         err::BadFileFormat},
        {"a cross-reference stream",
         "%PDF-1.5\n1 0 obj\n<< /Type /XRef /Size 1 >>\nstream\nendstream\nendobj\nstartxref\n9\n%%EOF\n",
         err::BadFileFormat},
        {"encrypted", edited(good, "/Root 1 0 R", "/Root 1 0 R /Encrypt 5 0 R"), err::BadFileFormat},
        {"no catalog", edited(good, "/Root 1 0 R", "/Rot 1 0 R"), err::BadFileFormat},
        {"catalog not where the table says", edited(good, "1 0 obj", "9 0 obj"), err::BadFileFormat},
        {"page tree in a loop", edited(good, "/Kids [7 0 R", "/Kids [2 0 R"), err::BadFileFormat},
        {"page without a media box", edited(good, "/MediaBox [0 0 595 842]", "/MediaBax [0 0 595 842]"),
         err::BadFileFormat},
        {"broken media box", edited(good, "/MediaBox [0 0 595 842]", "/MediaBox [0 0 595 (x)]"),
         err::BadFileFormat},
        {"unterminated string", edited(good, "(Old title)", "(Old title"), err::BadFileFormat},
        {"nested too deeply", edited(good, "/Pages 2 0 R", "/X " + std::string(200, '[') + " /Pages 2 0 R"),
         err::BadFileFormat},
        {"/Prev in a loop", edited(good, "/Root 1 0 R", "/Prev " + std::to_string(xref) + " /Root 1 0 R"),
         err::BadFileFormat},
    };
}

class OutlineRefused : public testing::TestWithParam<RefusedCase> {};

// Besides the expected number, a refusal must give a reason in words and leave the file on disk
// byte for byte.
TEST_P(OutlineRefused, BrokenFileIsAnErrorAndStaysAsItWas)
{
    const RefusedCase &c = GetParam();
    const test::ScratchDir dir;
    const std::string path = dir.write("broken.pdf", c.pdf);
    const PdfOutlineResult r = addPdfOutline(path, {"T", {mark("a", 0)}});
    EXPECT_EQ(r.error, c.error);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(readAll(path), c.pdf);
}

INSTANTIATE_TEST_SUITE_P(Inputs, OutlineRefused, testing::ValuesIn(refusedCases()));

TEST(PdfOutline, BookmarkPastTheLastPageIsRefused)
{
    std::string update;
    // Two pages allow 0 and 1, so 2 is the first past the end. The bad page sits on a child of a
    // good bookmark, so checking the top level alone would not find it.
    for (int page : {-1, 2, 1000}) {
        SCOPED_TRACE(page);
        const PdfOutlineResult r =
            pdfOutlineUpdate(minimalPdf(2), {"t", {mark("m", 0, {mark("s", page)})}}, update);
        EXPECT_EQ(r.error, err::InvalidCall);
        EXPECT_TRUE(update.empty());
    }
}

// Tries each length from nothing to one byte short of the whole. Cuts that lose part of the
// startxref number must be refused as a bad format. The last few, which lose only some of the end
// marker or its line breaks, may go either way and need only return.
TEST(PdfOutline, EveryCutOfAFileIsReadSafely)
{
    // A cut before the last offset's end leaves no trailer to follow.
    const std::string good = minimalPdf(3, true);
    std::string update;
    for (std::size_t n = 0; n < good.size(); ++n) {
        const PdfOutlineResult r = pdfOutlineUpdate(good.substr(0, n), {"t", {mark("a", 0)}}, update);
        if (n + std::string_view("\n%%EOF\n").size() < good.size()) {
            EXPECT_EQ(r.error, err::BadFileFormat) << n;
        }
    }
}

} // namespace
