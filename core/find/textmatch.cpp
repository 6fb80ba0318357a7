#include "core/find/textmatch.h"

#include "core/index/projectindex.h"
#include "core/source/sectionindex.h"
#include "core/text/codec.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

namespace tovrik {

namespace {

/// Letters, digits, "_" and every character past ASCII: what a VB name is made of.
bool isWordChar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

/// Which kind of text the byte at p of a tokenized line is.
SearchWhere whereOf(const std::vector<Token> &tokens, std::size_t p)
{
    TokenKind kind = TokenKind::Whitespace;
    for (const Token &t : tokens) {
        if (p >= t.begin && p < t.begin + t.length) {
            kind = t.kind;
            break;
        }
    }
    return kind == TokenKind::Comment  ? SearchWhere::Comments
           : kind == TokenKind::String ? SearchWhere::Strings
                                       : SearchWhere::Code;
}

/// text as an expression that matches it alone: every ASCII sign escaped.
std::string quoted(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && !isWordChar(u))
            out += '\\';
        out += c;
    }
    return out;
}

std::string compileMessage(int code, PCRE2_SIZE offset)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "bad regular expression";
    return std::string(reinterpret_cast<const char *>(buffer)) + " at offset " +
           std::to_string(offset);
}

} // namespace

struct TextPattern::Compiled
{
    pcre2_code *code = nullptr;
    ~Compiled() { pcre2_code_free(code); }
};

TextPattern::TextPattern(SearchQuery query) : m_query(std::move(query))
{
    if (m_query.text.empty())
        return;
    // A text of ASCII alone is the same bytes in every page, and ASCII letters are all the
    // folding it needs: the bytes are searched as they are.
    if (!m_query.regex && isAscii(m_query.text)) {
        m_asciiNeedle = m_query.matchCase ? m_query.text : foldName(m_query.text);
        return;
    }
    const std::string own = m_query.regex ? m_query.text : quoted(m_query.text);
    const std::uint32_t options =
        PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C | (m_query.matchCase ? 0 : PCRE2_CASELESS);
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The user's own expression first, so a message's offset is theirs.
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(own.data()), own.size(), options,
                                     &error, &offset, nullptr);
    if (!code) {
        m_problem = compileMessage(error, offset);
        return;
    }
    if (m_query.wholeWord) {
        pcre2_code_free(code);
        // Not next to a name's character, by the byte search's rule; "\E" ends a "\Q" left open.
        const std::string word =
            "(?<![\\w\\x{80}-\\x{10FFFF}])(?:" + own + "\\E)(?![\\w\\x{80}-\\x{10FFFF}])";
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(word.data()), word.size(), options,
                             &error, &offset, nullptr);
        if (!code) {
            m_problem = compileMessage(error, offset);
            return;
        }
    }
    // Without the JIT (not on every machine) the interpreter gives the same answers.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    m_compiled = std::make_unique<Compiled>();
    m_compiled->code = code;
}

TextPattern::~TextPattern() = default;

bool TextPattern::usable() const
{
    return !m_asciiNeedle.empty() || m_compiled != nullptr;
}

TextMatcher::TextMatcher(const TextPattern &pattern)
    : m_pattern(pattern), m_step(charStepOf(m_encoding))
{
    if (pattern.m_compiled)
        m_matchData = pcre2_match_data_create_from_pattern(pattern.m_compiled->code, nullptr);
}

TextMatcher::~TextMatcher()
{
    pcre2_match_data_free(static_cast<pcre2_match_data *>(m_matchData));
}

void TextMatcher::setEncoding(Encoding encoding)
{
    m_encoding = encoding;
    m_step = charStepOf(encoding);
}

bool TextPattern::mayMatch(std::string_view bytes) const
{
    if (!usable())
        return false;
    if (m_asciiNeedle.empty())
        return true;
    if (m_query.matchCase)
        return bytes.find(m_asciiNeedle) != std::string_view::npos;
    // Every byte folded, trail bytes too: more than a page folds, so nothing is missed.
    const auto same = [](char a, char b) { return asciiLower(a) == asciiLower(b); };
    return std::search(bytes.begin(), bytes.end(), m_asciiNeedle.begin(), m_asciiNeedle.end(),
                       same) != bytes.end();
}

bool TextMatcher::beginFile(std::string_view bytes)
{
    m_file = bytes;
    m_folded.clear();
    if (!m_pattern.usable())
        return false;
    const std::string &needle = m_pattern.m_asciiNeedle;
    if (needle.empty())
        return true;
    if (query().matchCase)
        return bytes.find(needle) != std::string_view::npos;
    // Letters fold a character at a time and line ends are ASCII: the file folded once is
    // every line folded.
    m_folded = foldName(bytes, m_step);
    if (m_folded.find(needle) == std::string::npos) {
        m_folded.clear();
        return false;
    }
    return true;
}

bool TextMatcher::wanted(std::size_t column, const std::vector<Token> &tokens) const
{
    const SearchWhere where = query().where;
    return where == SearchWhere::All || whereOf(tokens, column) == where;
}

void TextMatcher::find(std::string_view line, const std::vector<Token> &tokens,
                       std::vector<LineHit> &out)
{
    if (!m_pattern.m_asciiNeedle.empty())
        findBytes(line, tokens, out);
    else if (m_matchData)
        findDecoded(line, tokens, out);
}

void TextMatcher::findBytes(std::string_view line, const std::vector<Token> &tokens,
                            std::vector<LineHit> &out)
{
    const std::string &needle = m_pattern.m_asciiNeedle;
    std::string_view hay = line;
    std::string own;
    if (!query().matchCase) {
        const auto at = reinterpret_cast<std::uintptr_t>(line.data()) -
                        reinterpret_cast<std::uintptr_t>(m_file.data());
        if (!m_folded.empty() && at <= m_file.size() && line.size() <= m_file.size() - at) {
            hay = std::string_view(m_folded).substr(at, line.size());
        } else {
            own = foldName(line, m_step);
            hay = own;
        }
    }
    // The character starts at and before the search, so that a hit inside a character (a
    // trail byte that looks like ASCII) is passed by and a word's edge is a character's.
    std::size_t charStart = 0;
    std::size_t before = 0;
    for (std::size_t from = 0; from + needle.size() <= hay.size();) {
        const std::size_t p = hay.find(needle, from);
        if (p == std::string_view::npos)
            return;
        while (charStart < p) {
            before = charStart;
            charStart += static_cast<unsigned char>(line[charStart]) < 0x80
                             ? 1
                             : std::max<std::size_t>(1, m_step(line, charStart));
        }
        const std::size_t end = p + needle.size();
        const bool word =
            !query().wholeWord ||
            ((p == 0 || !isWordChar(static_cast<unsigned char>(line[before]))) &&
             (end == line.size() || !isWordChar(static_cast<unsigned char>(line[end]))));
        if (charStart != p || !word || !wanted(p, tokens)) {
            from = p + 1;
            continue;
        }
        out.push_back({static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(needle.size())});
        from = end;
    }
}

void TextMatcher::findDecoded(std::string_view line, const std::vector<Token> &tokens,
                              std::vector<LineHit> &out)
{
    // Lines of ASCII alone (most of them) are their own UTF-8; the others are decoded a
    // character at a time, each decoded byte remembering where its character starts.
    std::string_view subject = line;
    const bool same = isAscii(line) || (m_encoding == Encoding::Utf8 && isValidUtf8(line));
    if (!same) {
        m_decoded.clear();
        m_rawAt.clear();
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t n = static_cast<unsigned char>(line[i]) < 0x80
                                      ? 1
                                      : std::max<std::size_t>(1, m_step(line, i));
            appendDecodedUtf8(m_decoded, m_encoding, line.substr(i, n));
            m_rawAt.resize(m_decoded.size(), static_cast<std::uint32_t>(i));
            i += n;
        }
        m_rawAt.push_back(static_cast<std::uint32_t>(line.size()));
        subject = m_decoded;
    }
    const auto raw = [&](std::size_t at) {
        return same ? static_cast<std::uint32_t>(at) : m_rawAt[at];
    };
    auto *data = static_cast<pcre2_match_data *>(m_matchData);
    const pcre2_code *code = m_pattern.m_compiled->code;
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
    const std::size_t firstHit = out.size();
    bool emptyHit = false;
    std::uint32_t emptyAt = 0;
    for (std::size_t start = 0; start <= subject.size();) {
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                   subject.size(), start, PCRE2_NO_UTF_CHECK, data, nullptr);
        if (rc < 0)
            break;
        const std::size_t begin = ovector[0];
        const std::size_t end = std::max(ovector[1], ovector[0]);
        if (end == begin) {
            if (!emptyHit && wanted(raw(begin), tokens)) {
                emptyHit = true;
                emptyAt = raw(begin);
            }
            if (begin >= subject.size())
                break;
            // On past the character, or the same empty match comes back.
            start = begin + 1;
            while (start < subject.size() &&
                   (static_cast<unsigned char>(subject[start]) & 0xC0) == 0x80)
                ++start;
            continue;
        }
        if (wanted(raw(begin), tokens))
            out.push_back({raw(begin), raw(end) - raw(begin)});
        start = end;
    }
    if (out.size() == firstHit && emptyHit)
        out.push_back({emptyAt, 0});
}

std::vector<TextHit> findInSource(std::string_view bytes, bool objectDefinition,
                                  TextMatcher &matcher)
{
    std::vector<TextHit> out;
    if (matcher.encoding() == Encoding::Utf8)
        bytes = withoutByteOrderMark(bytes);
    if (!matcher.beginFile(bytes))
        return out;
    std::vector<std::size_t> offsets; // of each hit's line, to find its procedure by
    std::vector<LineHit> found;
    const auto take = [&](const Line &line, std::size_t number, const std::vector<Token> &tokens) {
        found.clear();
        matcher.find(line.text, tokens, found);
        if (found.empty())
            return;
        TextHit hit;
        hit.line = static_cast<std::uint32_t>(number);
        hit.hits = found;
        hit.text = std::string(line.text);
        hit.encoding = matcher.encoding();
        out.push_back(std::move(hit));
        offsets.push_back(line.offset);
    };
    if (matcher.query().where != SearchWhere::All) {
        TokenReader reader(bytes, objectDefinition, charStepOf(matcher.encoding()));
        while (reader.next())
            take(reader.line(), reader.lineNumber(), reader.tokens());
    } else {
        static const std::vector<Token> none;
        LineReader reader(bytes);
        std::size_t number = 0;
        for (Line line; reader.next(line);)
            take(line, ++number, none);
    }
    if (out.empty())
        return out;

    // The procedure of each hit, by the sections' one rule of where a procedure lies.
    const SectionIndex sections(bytes, objectDefinition);
    std::vector<std::size_t> procs; // indexes of the procedures' sections, in file order
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].kind == SectionKind::Procedure)
            procs.push_back(i);
    }
    std::vector<std::uint32_t> headerLines(procs.size(), 0);
    if (!procs.empty()) {
        LineReader reader(bytes);
        std::uint32_t number = 0;
        std::size_t k = 0;
        for (Line line; k < procs.size() && reader.next(line);) {
            ++number;
            for (; k < procs.size() && sections[procs[k]].header <= line.offset; ++k)
                headerLines[k] = number;
        }
    }
    for (std::size_t h = 0; h < out.size(); ++h) {
        // The last header at or before the line, when its procedure reaches that far.
        const std::size_t at = offsets[h];
        const auto it =
            std::upper_bound(procs.begin(), procs.end(), at,
                             [&](std::size_t v, std::size_t s) { return v < sections[s].header; });
        if (it == procs.begin() || sections[*(it - 1)].end <= at)
            continue;
        out[h].procedureName = std::string(sections.name(*(it - 1)));
        out[h].procedureLine = headerLines[static_cast<std::size_t>(it - 1 - procs.begin())];
    }
    return out;
}

} // namespace tovrik
