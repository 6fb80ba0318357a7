// Writes the tables the decoders of the code pages other than CP932 read, asked of iconv when
// the program is built, as gen_cp932_table does for CP932: decoding gives iconv's answers
// without a converter opened at run time.
//
// For each page: what each byte is alone (a character, a lead byte, or nothing), what each
// lead and trail byte pair is, which bytes may follow a lead byte, and the characters that
// iconv encodes otherwise than the decoding table turned round would.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <map>

namespace {

struct Page
{
    const char *id;    // the name in the tables
    const char *iconv; // glibc's name
};

constexpr Page kPages[] = {
    {"Cp1250", "CP1250"}, {"Cp1251", "CP1251"}, {"Cp1252", "CP1252"}, {"Cp1253", "CP1253"},
    {"Cp1254", "CP1254"}, {"Cp1257", "CP1257"}, {"Cp936", "CP936"},   {"Cp949", "CP949"},
    {"Cp950", "CP950"},
};

constexpr unsigned kLead = 0xFFFFFFFFu;

[[noreturn]] void fail(const char *what, const char *page)
{
    std::fprintf(stderr, "gen_codepage_tables: %s: %s\n", page, what);
    std::exit(1);
}

/// The one code point iconv makes of bytes; 0 when it refuses them, kLead when it wants more.
unsigned decode(iconv_t cd, const unsigned char *bytes, std::size_t n, const char *page)
{
    char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char out[16] = {};
    char *src = in;
    char *dst = reinterpret_cast<char *>(out);
    std::size_t left = n;
    std::size_t room = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
    if (rc == static_cast<std::size_t>(-1))
        return errno == EINVAL ? kLead : 0;
    if (left != 0)
        return 0;
    if (sizeof out - room != 4)
        fail("a byte sequence that makes more than one character", page);
    const unsigned cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<unsigned>(out[3]) << 24;
    if (cp > 0xFFFF)
        fail("a character beyond the BMP", page);
    return cp;
}

/// iconv's code for cp: a byte below 0x100, a lead and trail byte pair above, 0 for none.
unsigned encode(iconv_t cd, unsigned cp, const char *page)
{
    unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                           static_cast<unsigned char>(cp >> 16), 0};
    unsigned char out[8] = {};
    char *src = reinterpret_cast<char *>(in);
    char *dst = reinterpret_cast<char *>(out);
    std::size_t left = 4;
    std::size_t room = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1))
        return 0;
    const std::size_t n = sizeof out - room;
    if (n == 1)
        return out[0];
    if (n == 2)
        return out[0] << 8 | out[1];
    fail("a character encoded in more than two bytes", page);
}

void writePage(const Page &page)
{
    iconv_t from = iconv_open("UTF-32LE", page.iconv);
    iconv_t to = iconv_open(page.iconv, "UTF-32LE");
    if (from == reinterpret_cast<iconv_t>(-1) || to == reinterpret_cast<iconv_t>(-1))
        fail("iconv does not have it", page.iconv);

    unsigned single[256];
    bool anyLead = false;
    for (unsigned c = 0; c < 256; ++c) {
        const unsigned char b = static_cast<unsigned char>(c);
        single[c] = c == 0 ? 0 : decode(from, &b, 1, page.iconv);
        if (c < 0x80 && single[c] != c && c != 0)
            fail("a byte below 0x80 that is not ASCII", page.iconv);
        anyLead = anyLead || single[c] == kLead;
    }
    std::printf("constexpr std::uint32_t k%sSingle[256] = {\n", page.id);
    for (unsigned c = 0; c < 256; ++c)
        std::printf("0x%X,%s", single[c], c % 8 == 7 ? "\n" : " ");
    std::printf("};\n");

    // The turned-round table, first code winning, to tell which characters iconv encodes
    // otherwise.
    std::map<unsigned, unsigned> reverse;
    for (unsigned c = 0x80; c < 256; ++c) {
        if (single[c] != kLead && single[c] != 0)
            reverse.emplace(single[c], c);
    }
    bool trail[256] = {};
    if (anyLead) {
        std::printf("constexpr std::uint16_t k%sDouble[128][256] = {\n", page.id);
        for (unsigned lead = 0x80; lead < 0x100; ++lead) {
            std::printf("{");
            for (unsigned t = 0; t < 256; ++t) {
                unsigned cp = 0;
                if (single[lead] == kLead) {
                    const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                                   static_cast<unsigned char>(t)};
                    cp = decode(from, pair, 2, page.iconv);
                    if (cp == kLead)
                        fail("a character of more than two bytes", page.iconv);
                }
                if (cp != 0) {
                    trail[t] = true;
                    reverse.emplace(cp, lead << 8 | t);
                }
                std::printf("0x%X,", cp);
            }
            std::printf("},\n");
        }
        std::printf("};\n");
        std::printf("constexpr bool k%sTrail[256] = {\n", page.id);
        for (unsigned t = 0; t < 256; ++t)
            std::printf("%d,%s", trail[t] ? 1 : 0, t % 32 == 31 ? "\n" : "");
        std::printf("};\n");
    }

    std::printf("constexpr CodeException k%sEncodeExceptions[] = {\n", page.id);
    int exceptions = 0;
    for (unsigned cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        const auto it = reverse.find(cp);
        const unsigned turned = it == reverse.end() ? 0 : it->second;
        const unsigned code = encode(to, cp, page.iconv);
        if (code != turned) {
            std::printf("{0x%X, 0x%X},%s", cp, code, ++exceptions % 6 == 0 ? "\n" : " ");
        }
    }
    if (exceptions == 0)
        std::printf("{0, 0},"); // an array may not be empty; U+0000 is never looked up here
    std::printf("\n};\n");
    iconv_close(from);
    iconv_close(to);
}

} // namespace

int main()
{
    std::printf("// Generated by gen_codepage_tables from glibc's iconv.\n");
    std::printf("// kXSingle: 0 not defined, 0xFFFFFFFF a lead byte. kXDouble: [lead - 0x80][trail].\n");
    std::printf("// kXEncodeExceptions: {character, code}, where iconv does not encode as the\n");
    std::printf("// decoding table turned round (first code winning) would; code 0: none.\n");
    for (const Page &page : kPages)
        writePage(page);
    return 0;
}
