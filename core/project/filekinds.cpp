#include "core/project/filekinds.h"
#include "core/text/encoding.h"

#include "core/reporter.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"

#include <algorithm>

namespace tovrik {

std::string FileExtensionOf(std::string_view path)
{
    // Paths are native (UTF-8): "/" and "." never occur inside a multi-byte character.
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot));
    for (char &c : ext)
        c = asciiUpper(c);
    return ext;
}

FileKind fileKindOf(std::string_view ext)
{
    // The form-like sources' binary companions (.CTX, .PGX, .DOX, .DSX, like .FRX) are no
    // sources.
    if (std::find(kFormExtensions.begin(), kFormExtensions.end(), ext) != kFormExtensions.end())
        return FileKind::Form;
    if (ext == ".CLS")
        return FileKind::Class;
    if (ext == ".BAS")
        return FileKind::Module;
    if (ext == ".TXT")
        return FileKind::Text;
    if (ext == ".MAK" || ext == ".VBP")
        return FileKind::Project;
    if (ext == ".VBX" || ext == ".OCX" || ext == ".DLL" || ext == ".EXE")
        return FileKind::Binary;
    return FileKind::None;
}

FileKind fileKindOfPath(std::string_view path)
{
    return fileKindOf(FileExtensionOf(path));
}

bool isSourceKind(FileKind kind)
{
    return kind == FileKind::Form || kind == FileKind::Class || kind == FileKind::Module
           || kind == FileKind::Text;
}

bool hasObjectDefinition(FileKind kind)
{
    return kind == FileKind::Form || kind == FileKind::Class;
}

int checkSourceFile(const std::string &path)
{
    const FileKind kind = fileKindOfPath(path);
    if (!isSourceKind(kind) && kind != FileKind::Project)
        return kNotSource; // whether it exists or not: the name alone rules it out
    const FileBytes head = readFileHead(path, 4);
    if (!head.ok())
        return head.error;
    // The text starts after a UTF-8 byte-order mark.
    const std::string_view text = withoutByteOrderMark(head.bytes);
    if (text.empty())
        return err::None; // an empty source opens with its single empty entry
    const auto c = static_cast<unsigned char>(text[0]);
    return c == 8 || c == 10 || c == 13 || (c >= 32 && c <= 223) ? err::None : kNotSource;
}

bool IsTextSource(const std::string &path)
{
    return checkSourceFile(path) == err::None;
}

void reportSourceRefusal(int check, const std::string &path, Reporter &reporter)
{
    if (check == kNotSource)
        reporter.showMessage(
            {withPathLine(kNotSourceText, path), kFileErrorTitle, MessageIcon::Exclamation});
    else
        reportReaderError(reporter, check, path);
}

void reportNoFileSelected(Reporter &reporter)
{
    reporter.showMessage(
        {"ファイルを選択してください。", kErrorMessageTitle, MessageIcon::Exclamation});
}

} // namespace tovrik
