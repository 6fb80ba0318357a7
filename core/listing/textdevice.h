#pragma once
// The listing as a text file: built in a private scratch file, then saved under a name the
// user gives.

#include "core/listing/listing.h"
#include "core/files/safefile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrik {

/// How the text device asks the user where to save.
class SavePrompt
{
public:
    virtual ~SavePrompt() = default;
    /// The native path to save to; "" saves nothing.
    virtual std::string askFileName() = 0;
    /// Something exists at name: may it be replaced?
    virtual bool confirmOverwrite(const std::string &name) = 0;
    /// name is a file the listing reads: say that it is not saved.
    virtual void refuseName(const std::string &name) = 0;
};

/// The overwrite question (UTF-8) about the native path name.
std::string overwriteQuestion(const std::string &name);
/// The refusal of an output that is a file the listing reads (UTF-8), with the native path.
std::string sameFileText(const std::string &name);
/// Its title, and the prompt of the file-name input box (UTF-8).
extern const char *const kOverwriteTitle;
extern const char *const kSavePrompt;

/// The text file's pages when they have headers: the header, a blank line, then as many
/// lines as fill the page; the next page starts after a form feed. Without headers there
/// are no pages.
class TextPages
{
public:
    void start(const ListingJob &job);
    /// An item starts; a member's title line waits for its first line.
    void item(const ListingItemInfo &item);
    /// A line is to be written: true once when the member's title goes before it.
    bool takeTitle() { return std::exchange(m_title, false); }
    /// One physical line is written: true when it starts a page.
    bool line();
    int page() const { return m_page; }
    /// The pages of a run laid out apart follow these.
    void append(const TextPages &later);

private:
    bool m_on = false;
    int m_lines = 1; ///< lines under the header
    int m_line = 0;  ///< lines on the current page
    int m_page = 0;
    bool m_title = false;
};

/// Lines in the source's bytes, each piece of a folded line on a line of its own, ended by CR
/// LF or the line end set; pages with headers when the job asks for them.
class TextFileDevice : public ListingDevice
{
public:
    explicit TextFileDevice(SavePrompt &prompt) : m_prompt(prompt) {}

    void prepareJob(const ListingJob &job) override { m_job = job; }
    int startJob() override;
    int prepareItem(const ListingItemInfo &item) override;
    int emitLine(LinePieces pieces) override;
    int endOfItem() override { return 0; }
    bool drawsInks() const override { return false; }
    int finishJob() override;
    void abortJob() override;
    int pageCount() const override { return m_pages.page(); }
    std::unique_ptr<ListingDevice> groupDevice() const override { return laidOutApart(); }
    int takeGroups(ListingDevice &laidOut) override;

    /// groupDevice as what it is: a device that keeps its lines in memory, pages numbered
    /// from its own first.
    std::unique_ptr<TextFileDevice> laidOutApart() const;
    /// Adds what laidOutApart's device laid out: its bytes, its pages and their headers.
    int takeGroups(TextFileDevice &laidOut);

    /// Files the listing reads: a name that is one of them is refused, never replaced.
    void setReadFiles(std::vector<std::string> files) { m_readFiles = std::move(files); }

    /// What ends each line: CR LF, or LF for a UTF-8 listing.
    void setLineEnd(std::string_view end) { m_lineEnd = end; }

    /// The name the listing was saved under; empty when nothing was saved.
    const std::string &savedName() const { return m_saved; }

private:
    /// A page header not written yet: the total of "n / m" is known only at the end, so the
    /// body goes to the scratch file alone and the headers join it when it is saved.
    struct PendingHeader
    {
        std::uint64_t offset = 0; ///< where it goes in the scratch file's bytes
        int page = 0;
        std::size_t item = 0; ///< into m_headerItems
    };

    int writeLine(std::string_view bytes);
    int write(std::string_view bytes);
    /// The scratch file with the pending headers in place, written to fd; 0 or errno.
    int joinHeadersInto(int fd) const;
    /// UTF-8 text in the item's encoding.
    std::string inItemEncoding(std::string_view utf8) const;

    SavePrompt &m_prompt;
    ListingJob m_job;
    ListingItemInfo m_item;
    TextPages m_pages;
    PrivateTempFile m_temp;
    std::uint64_t m_written = 0; ///< bytes given to m_temp
    std::vector<PendingHeader> m_headers;
    std::vector<PageHeaders> m_headerItems; ///< of the items a page starts in
    bool m_itemHeld = false; ///< the current item is the last of m_headerItems
    std::string m_saved;
    std::vector<std::string> m_readFiles;
    std::string_view m_lineEnd = "\r\n";
    bool m_inMemory = false; ///< a run laid out apart: its lines go to m_body, not m_temp
    std::string m_body;
};

} // namespace tovrik
