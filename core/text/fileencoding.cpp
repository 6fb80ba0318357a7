/*
 * Settles which encoding a file is read in, then decodes by it. A chosen page wins without the
 * file being opened; an empty choice leaves the answer to detectEncoding.
 */
#include "core/text/fileencoding.h"

#include "core/text/sjistext.h"
#include "core/text/textfile.h"

namespace tovrik {

std::optional<EncodingChoice> encodingChoiceFromName(std::string_view name)
{
    // The result holds an empty choice, which is not the same as nullopt, the answer for an
    // unknown name.
    if (equalsNoCase(name, "auto"))
        return EncodingChoice{};
    if (const std::optional<Encoding> page = encodingFromName(name))
        return EncodingChoice{*page};
    return std::nullopt;
}

std::string_view encodingChoiceName(EncodingChoice choice)
{
    return choice ? encodingName(*choice) : std::string_view("auto");
}

Encoding resolveEncoding(EncodingChoice choice, std::string_view prefix)
{
    return choice ? *choice : detectEncoding(prefix);
}

Encoding encodingOfFile(const std::string &path, EncodingChoice choice)
{
    if (choice)
        return *choice;
    // One byte past the prefix tells detection the prefix was cut.
    const FileBytes head = readFileHead(path, kDetectionPrefix + 1);
    return head.ok() ? detectEncoding(head.bytes) : Encoding::Cp932;
}

std::string fileTextToUtf8(Encoding encoding, std::string_view bytes)
{
    // The mark goes first, since decodeToUtf8 would keep it as text.
    return decodeToUtf8(encoding, withoutByteOrderMark(bytes));
}

} // namespace tovrik
