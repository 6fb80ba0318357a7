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

void TextPages::append(const TextPages &later)
{
    // A run laid out apart starts at a member, which starts a page of its own here too.
    if (later.m_page == 0)
        return;
    m_page += later.m_page;
    m_line = later.m_line;
    m_title = later.m_title;
}

namespace {

std::string inEncoding(Encoding encoding, std::string_view utf8)
{
    if (encoding == Encoding::Utf8)
        return std::string(utf8);
    return encodeFromUtf8(encoding, utf8);
}

} // namespace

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
    if (m_inMemory) {
        m_body += bytes;
        return 0;
    }
    return m_temp.write(bytes);
}

std::unique_ptr<TextFileDevice> TextFileDevice::laidOutApart() const
{
    auto group = std::make_unique<TextFileDevice>(m_prompt);
    group->m_inMemory = true;
    group->m_job = m_job;
    group->m_lineEnd = m_lineEnd;
    group->m_pages.start(m_job);
    // Room for a run of a few members at once, rather than a dozen steps of growth.
    group->m_body.reserve(64 * 1024);
    return group;
}

int TextFileDevice::takeGroups(ListingDevice &laidOut)
{
    auto *group = dynamic_cast<TextFileDevice *>(&laidOut);
    return group ? takeGroups(*group) : err::InvalidCall;
}

int TextFileDevice::takeGroups(TextFileDevice &laidOut)
{
    if (!laidOut.m_inMemory)
        return err::InvalidCall;
    const std::size_t items = m_headerItems.size();
    for (const PendingHeader &h : laidOut.m_headers)
        m_headers.push_back({m_written + h.offset, m_pages.page() + h.page, items + h.item});
    m_headerItems.insert(m_headerItems.end(), std::make_move_iterator(laidOut.m_headerItems.begin()),
                         std::make_move_iterator(laidOut.m_headerItems.end()));
    m_pages.append(laidOut.m_pages);
    m_itemHeld = false;
    return write(laidOut.m_body);
}

int TextFileDevice::writeLine(std::string_view bytes)
{
    if (m_pages.line()) {
        if (!m_itemHeld) {
            // Laid out here, on a worker for a run laid out apart; the page total joins it
            // when the file is saved.
            m_headerItems.emplace_back(m_item, m_item.encoding);
            m_itemHeld = true;
        }
        m_headers.push_back({m_written, m_pages.page(), m_headerItems.size() - 1});
    }
    if (const int e = write(bytes))
        return e;
    return write(m_lineEnd);
}

int TextFileDevice::joinHeadersInto(int fd) const
{
    ListingJob job = m_job;
    job.pageTotal = m_pages.page();
    // The body comes from the scratch file a window at a time and is written from there with
    // the headers between, a few hundred pieces to a call.
    ScratchReader body(m_temp.fd(), m_written);
    GatheredWrite out(fd);
    std::string_view held;  // what is left of the window read last
    std::uint64_t at = 0;   // bytes of the body written so far
    const auto writeUpTo = [&](std::uint64_t end) {
        while (at < end) {
            if (held.empty()) {
                // The window goes when the next is read: what points into it goes first.
                if (const int e = out.flush())
                    return e;
                if (const int e = body.next(held))
                    return e;
            }
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(held.size(), end - at));
            const std::string_view piece = held.substr(0, n);
            held.remove_prefix(n);
            at += n;
            if (const int e = out.add(piece))
                return e;
        }
        return 0;
    };
    // Every header first, back to back, so that the pieces can point into them.
    std::string headers;
    // A header fills the width when it fits, with a form feed and two line ends.
    headers.reserve(m_headers.size() * (static_cast<std::size_t>(std::max(job.pageColumns, 0)) + 8));
    std::vector<std::size_t> headerEnds;
    headerEnds.reserve(m_headers.size());
    for (const PendingHeader &h : m_headers) {
        if (h.page > 1)
            headers += '\f';
        m_headerItems[h.item].appendText(headers, job, h.page);
        headers += m_lineEnd;
        headers += m_lineEnd;
        headerEnds.push_back(headers.size());
    }
    std::size_t headerStart = 0;
    for (std::size_t k = 0; k < m_headers.size(); ++k) {
        if (const int e = writeUpTo(m_headers[k].offset))
            return e;
        const std::string_view header(headers.data() + headerStart, headerEnds[k] - headerStart);
        headerStart = headerEnds[k];
        if (const int e = out.add(header))
            return e;
    }
    if (const int e = writeUpTo(m_written))
        return e;
    return out.flush();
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
            // The headers go in as the new file is written: the body is copied once.
            result = m_headers.empty()
                         ? replaceFileFrom(name, m_temp.fd(), SaveFlush::System)
                         : replaceFileBy(
                               name, [this](int fd) { return joinHeadersInto(fd); },
                               SaveFlush::System);
        } else {
            result = -1;
        }
        if (result == 0)
            m_saved = name;
    }
    m_temp.close();
    return result < 0 ? 0 : result;
}

void TextFileDevice::abortJob()
{
    m_temp.close();
}

} // namespace tovrik
