#include "core/listing/textdevice.h"

#include "core/text/codec.h"
#include "core/text/errors.h"

#include <sys/stat.h>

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

int TextFileDevice::startJob()
{
    m_saved.clear();
    return m_temp.open();
}

int TextFileDevice::emitLine(LinePieces pieces)
{
    for (const std::string_view piece : pieces) {
        if (const int e = m_temp.write(piece))
            return e;
        if (const int e = m_temp.write(m_lineEnd))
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
