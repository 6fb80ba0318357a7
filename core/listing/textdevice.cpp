#include "core/listing/textdevice.h"

#include "core/text/codec.h"
#include "core/text/encoding.h"
#include "core/text/errors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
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
        if (!m_itemHeld) {
            m_headerItems.push_back(m_item);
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
    // The body read back and the file written a quarter of a megabyte at a time: few calls,
    // little memory.
    constexpr std::size_t kStep = 256 * 1024;
    std::string in(kStep, '\0');
    std::size_t inAt = 0;    // the next byte of in to copy
    std::size_t inSize = 0;  // bytes held in in
    std::uint64_t read = 0;  // bytes of the body read so far
    std::string out;
    out.reserve(kStep + 1024);
    const auto flushIfFull = [&]() {
        if (out.size() < kStep)
            return 0;
        const int e = writeAll(fd, out);
        out.clear();
        return e;
    };
    std::uint64_t at = 0; // bytes of the body copied so far
    const auto copyUpTo = [&](std::uint64_t end) {
        while (at < end) {
            if (inAt == inSize) {
                const ssize_t got = ::pread(m_temp.fd(), in.data(), in.size(), static_cast<off_t>(read));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return got < 0 ? errno : EIO; // the scratch file is shorter than written
                inAt = 0;
                inSize = static_cast<std::size_t>(got);
                read += inSize;
            }
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(inSize - inAt, end - at));
            out.append(in, inAt, n);
            inAt += n;
            at += n;
            if (const int e = flushIfFull())
                return e;
        }
        return 0;
    };
    std::optional<PageHeaders> headers;
    std::size_t headersOf = m_headerItems.size();
    for (const PendingHeader &h : m_headers) {
        if (const int e = copyUpTo(h.offset))
            return e;
        if (h.item != headersOf) {
            headers.emplace(job, m_headerItems[h.item], m_headerItems[h.item].encoding);
            headersOf = h.item;
        }
        if (h.page > 1)
            out += '\f';
        out += headers->text(h.page);
        out += m_lineEnd;
        out += m_lineEnd;
        if (const int e = flushIfFull())
            return e;
    }
    if (const int e = copyUpTo(m_written))
        return e;
    return writeAll(fd, out);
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
                         ? replaceFileFrom(name, m_temp.fd())
                         : replaceFileBy(name, [this](int fd) { return joinHeadersInto(fd); });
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
