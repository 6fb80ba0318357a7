#pragma once
// A PDF's title and bookmarks, added to a finished PDF as an incremental update: the bytes
// already written stay as they are, and new objects, a new cross-reference section and a
// new trailer follow them. Qt's PDF writer has no outline; this gives its output one.

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// One entry of the outline: a member of a project or a section of a file.
struct PdfBookmark
{
    std::string title;  ///< UTF-8
    int page = 0;       ///< 0 for the first page
    double y = 0;       ///< points from the top edge of the page to where the view starts
    bool open = false;  ///< its children shown when the document opens
    std::vector<PdfBookmark> children;
};

struct PdfOutline
{
    std::string title; ///< the document's title (UTF-8); empty leaves the old one
    std::vector<PdfBookmark> bookmarks;
};

/// What came of it: 0, or an error number with a short reason for the log and the tests.
struct PdfOutlineResult
{
    int error = 0;
    std::string reason;
    explicit operator bool() const { return error == 0; }
};

/// The bytes to append to pdf so that it has outline. pdf must be whole (it ends in a
/// cross-reference table and trailer, as Qt writes it); anything the parser cannot follow
/// (a broken or cut-off file, cross-reference streams, encryption, a bookmark past the last
/// page) is refused with err::BadFileFormat or err::InvalidCall, never guessed at.
PdfOutlineResult pdfOutlineUpdate(std::string_view pdf, const PdfOutline &outline,
                                  std::string &update);

/// Appends the update to the open file fd (read and written from its start, as the
/// scratch file of a listing is before it gets its name). On failure the file is cut back
/// to its old length.
PdfOutlineResult appendPdfOutline(int fd, const PdfOutline &outline);

/// Gives the file at path the outline, replacing it safely (see replaceFileFrom): the old
/// file stays whole when anything fails.
PdfOutlineResult addPdfOutline(const std::string &path, const PdfOutline &outline);

/// UTF-8 as a PDF text string: UTF-16BE with its byte order mark, in hex ("<FEFF...>").
/// Bytes that are not UTF-8 become U+FFFD.
std::string pdfTextString(std::string_view utf8);

} // namespace tovrik
