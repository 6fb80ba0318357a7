#include "core/project/filekinds.h"
#include "core/text/encoding.h"

#include "core/reporter.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

/// How much of a file the text check reads: enough to catch a binary file given a source's
/// name, little enough to cost nothing.
constexpr std::size_t kTextCheckBytes = 4096;

/// Whether the start of a file reads as text: its first byte as the classic check has it
/// (8, 10, 13 or 32..223), no NUL, and no more than a tenth of it other control characters
/// (tab, form feed, backspace and the DOS end mark are text).
bool looksLikeText(std::string_view head)
{
    const auto first = static_cast<unsigned char>(head.front());
    if (!(first == 8 || first == 10 || first == 13 || (first >= 32 && first <= 223)))
        return false;
    if (std::memchr(head.data(), 0, head.size()))
        return false;
    // Without a branch for each byte: the controls that are no text, as bits.
    constexpr std::uint32_t kNotText =
        ~((1u << 0) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 12) | (1u << 13) | (1u << 26));
    std::size_t controls = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step: those below 32 that are none of the text's controls.
    const __m128i top = _mm_set1_epi8(31);
    const __m128i allowed[] = {_mm_set1_epi8(0),  _mm_set1_epi8(8),  _mm_set1_epi8(9),
                               _mm_set1_epi8(10), _mm_set1_epi8(12), _mm_set1_epi8(13),
                               _mm_set1_epi8(26)};
    for (; i + 16 <= head.size(); i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(head.data() + i));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(c, top), c);
        __m128i text = _mm_setzero_si128();
        for (const __m128i a : allowed)
            text = _mm_or_si128(text, _mm_cmpeq_epi8(c, a));
        controls += static_cast<std::size_t>(
            __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(text, control)))));
    }
#endif
    for (; i < head.size(); ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        controls += (c < 32) & (kNotText >> (c & 31));
    }
    return controls * 10 <= head.size();
}

} // namespace

int checkSourceFile(const std::string &path)
{
    const FileKind kind = fileKindOfPath(path);
    if (!isSourceKind(kind) && kind != FileKind::Project)
        return kNotSource; // whether it exists or not: the name alone rules it out
    const FileBytes head = readFileHead(path, kTextCheckBytes);
    if (!head.ok())
        return head.error;
    return checkSourceHead(path, head.bytes);
}

int checkSourceHead(const std::string &path, std::string_view head)
{
    const FileKind kind = fileKindOfPath(path);
    if (!isSourceKind(kind) && kind != FileKind::Project)
        return kNotSource;
    // The text starts after a UTF-8 byte-order mark.
    const std::string_view text = withoutByteOrderMark(head.substr(0, kTextCheckBytes));
    if (text.empty())
        return err::None; // an empty source opens with its single empty entry
    return looksLikeText(text) ? err::None : kNotSource;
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
