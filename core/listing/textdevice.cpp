#include "core/listing/textdevice.h"

#include "core/text/codec.h"
#include "core/text/encoding.h"
#include "core/text/errors.h"

#include <sys/stat.h>

#include <algorithm>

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

/// Counts the text file's pages and writes nothing.
class TextPageCounter : public ListingDevice
{
public:
    void prepareJob(const ListingJob &job) override { m_pages.start(job); }
    int startJob() override { return 0; }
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
    int endOfItem() override { return 0; }
    int finishJob() override { return 0; }
    void abortJob() override {}
    int pageCount() const override { return m_pages.page(); }

private:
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
    return m_temp.open();
}

std::string TextFileDevice::inItemEncoding(std::string_view utf8) const
{
    if (m_item.encoding == Encoding::Utf8)
        return std::string(utf8);
    return encodeFromUtf8(m_item.encoding, utf8);
}

int TextFileDevice::prepareItem(const ListingItemInfo &item)
{
    m_item = item;
    m_pages.item(item);
    return 0;
}

int TextFileDevice::writeLine(std::string_view bytes)
{
    if (m_pages.line()) {
        std::string header = m_pages.page() > 1 ? "\f" : "";
        header += inItemEncoding(pageHeaderText(m_job, m_item, m_pages.page()));
        header += m_lineEnd;
        header += m_lineEnd;
        if (const int e = m_temp.write(header))
            return e;
    }
    if (const int e = m_temp.write(bytes))
        return e;
    return m_temp.write(m_lineEnd);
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
            result = replaceFileFrom(name, m_temp.fd());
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
