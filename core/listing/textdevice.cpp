#include "core/listing/textdevice.h"

#include "core/text/codec.h"
#include "core/text/encoding.h"
#include "core/text/errors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tovrik {

const char *const kOverwriteTitle = "上書き確認";
const char *const kSavePrompt = "保存ファイル名を入力してください。";

std::string overwriteQuestion(const std::string &name)
{
    return name + " はすでに存在しています．\r\n上書きしますか？";
}

std::string sameFileText(const std::string &name)
{
    return "出力先が読み込むファイルと同じです.\r\n" + displayPath(name);
}

void TextPages::start(const ListingJob &job)
{
    m_on = job.pageHeader;
    m_lines = std::max(job.pageLines - 2, 1);
    m_line = 0;
    m_page = 0;
}

void TextPages::item(const ListingItemInfo &item)
{
    if (!m_on || !item.memberStart)
        return;
    // Each member on a page of its own.
    if (m_line > 0)
        m_line = m_lines;
    m_title = !item.memberUtf8.empty();
}

bool TextPages::line()
{
    if (!m_on)
        return false;
    const bool starts = m_page == 0 || m_line >= m_lines;
    if (starts) {
        ++m_page;
        m_line = 0;
    }
    ++m_line;
    return starts;
}

namespace {

std::string inEncoding(Encoding encoding, std::string_view utf8)
{
    if (encoding == Encoding::Utf8)
        return std::string(utf8);
    return encodeFromUtf8(encoding, utf8);
}

} // namespace

namespace {

/// The text file's pages, counted: lines and titles as the file would get them, nothing
/// written.
class TextPageCounter : public ListingDevice
{
public:
    void prepareJob(const ListingJob &job) override { m_job = job; }
    int startJob() override
    {
        m_pages.start(m_job);
        return 0;
    }
    int prepareItem(const ListingItemInfo &item) override
    {
        m_pages.item(item);
        return 0;
    }
    int emitLine(LinePieces pieces) override
    {
        if (m_pages.takeTitle())
            m_pages.line();
        for (std::size_t i = 0; i < pieces.size(); ++i)
            m_pages.line();
        return 0;
    }
    bool drawsInks() const override { return false; }
    bool countsOnly() const override { return true; }
    int endOfItem() override { return 0; }
    int finishJob() override { return 0; }
    void abortJob() override {}
    int pageCount() const override { return m_pages.page(); }

private:
    ListingJob m_job;
    TextPages m_pages;
};

} // namespace

std::unique_ptr<ListingDevice> TextFileDevice::pageCounter() const
{
    return std::make_unique<TextPageCounter>();
}

int TextFileDevice::startJob()
{
    m_saved.clear();
    m_pages.start(m_job);
    m_written = 0;
    m_headers.clear();
    m_headerItems.clear();
    m_itemHeld = false;
    return m_temp.open();
}

std::string TextFileDevice::inItemEncoding(std::string_view utf8) const
{
    return inEncoding(m_item.encoding, utf8);
}

int TextFileDevice::prepareItem(const ListingItemInfo &item)
{
    m_item = item;
    m_itemHeld = false;
    m_pages.item(item);
    return 0;
}

int TextFileDevice::write(std::string_view bytes)
{
    m_written += bytes.size();
    return m_temp.write(bytes);
}

int TextFileDevice::writeLine(std::string_view bytes)
{
    if (m_pages.line()) {
        if (m_job.pageTotal > 0) {
            // A counting pass gave the total: the header goes in its place now.
            if (const int e = write(headerText(m_job, m_item, m_pages.page())))
                return e;
        } else {
            if (!m_itemHeld) {
                m_headerItems.push_back(m_item);
                m_itemHeld = true;
            }
            m_headers.push_back({m_written, m_pages.page(), m_headerItems.size() - 1});
        }
    }
    if (const int e = write(bytes))
        return e;
    return write(m_lineEnd);
}

std::string TextFileDevice::headerText(const ListingJob &job, const ListingItemInfo &item,
                                       int page) const
{
    std::string header = page > 1 ? "\f" : "";
    header += inEncoding(item.encoding, pageHeaderText(job, item, page));
    header += m_lineEnd;
    header += m_lineEnd;
    return header;
}

int TextFileDevice::joinHeaders()
{
    if (const int e = m_final.open())
        return e;
    ListingJob job = m_job;
    job.pageTotal = m_pages.page();
    std::string buffer(64 * 1024, '\0'); // small: the listing's peak memory is mostly code
    std::uint64_t at = 0;
    const auto copyUpTo = [&](std::uint64_t end) {
        while (at < end) {
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(
                buffer.size(), end - at));
            const ssize_t got =
                ::pread(m_temp.fd(), buffer.data(), wanted, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got < 0 ? errorFromErrno(errno) : err::DeviceIO;
            if (const int e = m_final.write({buffer.data(), static_cast<std::size_t>(got)}))
                return e;
            at += static_cast<std::uint64_t>(got);
        }
        return 0;
    };
    for (const PendingHeader &h : m_headers) {
        if (const int e = copyUpTo(h.offset))
            return e;
        if (const int e = m_final.write(headerText(job, m_headerItems[h.item], h.page)))
            return e;
    }
    if (const int e = copyUpTo(m_written))
        return e;
    return m_final.flush();
}

int TextFileDevice::emitLine(LinePieces pieces)
{
    if (m_pages.takeTitle()) {
        if (const int e = writeLine(inItemEncoding(memberTitleText(m_item))))
            return e;
    }
    for (const std::string_view piece : pieces) {
        if (const int e = writeLine(piece))
            return e;
    }
    return 0;
}

int TextFileDevice::finishJob()
{
    if (const int e = m_temp.flush())
        return e;
    const std::string name = m_prompt.askFileName();
    int result = 0;
    if (!name.empty()) {
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            result = err::PathFileAccess;
        } else if (isFileAmong(name, m_readFiles)) {
            m_prompt.refuseName(name);
            result = -1;
        } else if (!somethingExistsAt(name) || m_prompt.confirmOverwrite(name)) {
            result = m_headers.empty() ? 0 : joinHeaders();
            if (result == 0)
                result = replaceFileFrom(name, m_headers.empty() ? m_temp.fd() : m_final.fd());
        } else {
            result = -1;
        }
        if (result == 0)
            m_saved = name;
    }
    m_temp.close();
    m_final.close();
    return result < 0 ? 0 : result;
}

void TextFileDevice::abortJob()
{
    m_temp.close();
    m_final.close();
}

} // namespace tovrik
