#include "core/listing/pdfoutline.h"

#include "core/files/safefile.h"
#include "core/text/codec.h"
#include "core/text/errors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tovrik {
namespace {

// Limits that no file of a listing comes near and that keep a hostile one cheap.
constexpr int kMaxNesting = 64;        // arrays and dictionaries inside each other
constexpr int kMaxPageTreeDepth = 64;  // /Pages nodes inside each other
constexpr int kMaxXrefSections = 1024; // updates chained by /Prev
constexpr long kMaxObjectNumber = 8'388'607; // the largest a PDF reader must accept

struct Ref
{
    long num = 0;
    long gen = 0;
};

/// A parsed value, with the span of its bytes so that it can be copied as it stood.
struct Value
{
    enum class Kind { Null, Bool, Number, Name, String, Array, Dict, Ref, Other };
    Kind kind = Kind::Null;
    std::size_t begin = 0;
    std::size_t end = 0;
    double number = 0;
    std::string_view name; ///< for Name: as written, without the slash
    Ref ref;
    std::vector<Value> items;
    struct Entry;
    std::vector<Entry> entries;

    const Value *get(std::string_view key) const;
};

struct Value::Entry
{
    std::string_view key;
    Value value;
};

const Value *Value::get(std::string_view key) const
{
    for (const Entry &e : entries) {
        if (e.key == key)
            return &e.value;
    }
    return nullptr;
}

struct Failure
{
    std::string reason;
};

PdfOutlineResult malformed(std::string reason)
{
    return {err::BadFileFormat, std::move(reason)};
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']':
    case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

bool isRegular(char c)
{
    return !isSpace(c) && !isDelimiter(c);
}

/// Reads PDF tokens and values from any offset of the file; every read is bounded by it.
class Lexer
{
public:
    Lexer(std::string_view bytes, std::size_t pos) : m_s(bytes), m_pos(pos) {}

    std::size_t pos() const { return m_pos; }

    void skipSpace()
    {
        while (m_pos < m_s.size()) {
            if (isSpace(m_s[m_pos])) {
                ++m_pos;
            } else if (m_s[m_pos] == '%') {
                while (m_pos < m_s.size() && m_s[m_pos] != '\n' && m_s[m_pos] != '\r')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    /// A run of regular characters (a number or a keyword), or empty.
    std::string_view word()
    {
        skipSpace();
        const std::size_t start = m_pos;
        while (m_pos < m_s.size() && isRegular(m_s[m_pos]))
            ++m_pos;
        return m_s.substr(start, m_pos - start);
    }

    bool keyword(std::string_view expected)
    {
        const std::size_t save = m_pos;
        if (word() == expected)
            return true;
        m_pos = save;
        return false;
    }

    /// A whole number that is not negative, or nothing (the position then stays).
    std::optional<long> whole()
    {
        const std::size_t save = m_pos;
        const std::string_view w = word();
        long n = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
        if (w.empty() || ec != std::errc() || end != w.data() + w.size() || n < 0) {
            m_pos = save;
            return std::nullopt;
        }
        return n;
    }

    bool value(Value &out, int depth, Failure &failure)
    {
        if (depth > kMaxNesting)
            return fail(failure, "objects nested too deeply");
        skipSpace();
        if (m_pos >= m_s.size())
            return fail(failure, "the file ends inside an object");
        out.begin = m_pos;
        const char c = m_s[m_pos];
        bool ok = true;
        if (c == '/') {
            ++m_pos;
            const std::size_t start = m_pos;
            while (m_pos < m_s.size() && isRegular(m_s[m_pos]))
                ++m_pos;
            out.kind = Value::Kind::Name;
            out.name = m_s.substr(start, m_pos - start);
        } else if (c == '(') {
            ok = literalString(failure);
            out.kind = Value::Kind::String;
        } else if (c == '<' && m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '<') {
            m_pos += 2;
            out.kind = Value::Kind::Dict;
            ok = dictionary(out, depth, failure);
        } else if (c == '<') {
            const std::size_t close = m_s.find('>', m_pos);
            if (close == std::string_view::npos)
                return fail(failure, "a hex string without its end");
            m_pos = close + 1;
            out.kind = Value::Kind::String;
        } else if (c == '[') {
            ++m_pos;
            out.kind = Value::Kind::Array;
            ok = array(out, depth, failure);
        } else if (isRegular(c)) {
            ok = numberOrKeyword(out, failure);
        } else {
            return fail(failure, "an unexpected character in an object");
        }
        out.end = m_pos;
        return ok;
    }

private:
    static bool fail(Failure &failure, const char *reason)
    {
        failure.reason = reason;
        return false;
    }

    bool literalString(Failure &failure)
    {
        int open = 0;
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos++];
            if (c == '\\') {
                ++m_pos;
            } else if (c == '(') {
                ++open;
            } else if (c == ')' && --open == 0) {
                return true;
            }
        }
        return fail(failure, "a string without its end");
    }

    bool dictionary(Value &out, int depth, Failure &failure)
    {
        for (;;) {
            skipSpace();
            if (m_s.substr(m_pos, 2) == ">>") {
                m_pos += 2;
                return true;
            }
            if (m_pos >= m_s.size() || m_s[m_pos] != '/')
                return fail(failure, "a dictionary key that is not a name");
            Value key;
            if (!value(key, depth + 1, failure))
                return false;
            Value v;
            if (!value(v, depth + 1, failure))
                return false;
            out.entries.push_back({key.name, std::move(v)});
        }
    }

    bool array(Value &out, int depth, Failure &failure)
    {
        for (;;) {
            skipSpace();
            if (m_pos < m_s.size() && m_s[m_pos] == ']') {
                ++m_pos;
                return true;
            }
            Value v;
            if (!value(v, depth + 1, failure))
                return false;
            out.items.push_back(std::move(v));
        }
    }

    bool numberOrKeyword(Value &out, Failure &failure)
    {
        const std::string_view w = word();
        if (w == "true" || w == "false") {
            out.kind = Value::Kind::Bool;
            return true;
        }
        if (w == "null") {
            out.kind = Value::Kind::Null;
            return true;
        }
        // A number may start with a sign or a point, which from_chars does not take.
        std::string_view digits = w;
        bool negative = false;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        }
        std::string leading;
        if (!digits.empty() && digits[0] == '.') {
            leading = "0" + std::string(digits);
            digits = leading;
        }
        double n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n,
                                               std::chars_format::fixed);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            return fail(failure, "an unknown word in an object");
        out.kind = Value::Kind::Number;
        out.number = negative ? -n : n;
        // "num gen R" is a reference.
        if (!negative && w.find('.') == std::string_view::npos && w[0] != '+') {
            const std::size_t save = m_pos;
            const auto gen = whole();
            if (gen && keyword("R")) {
                long num = 0;
                std::from_chars(w.data(), w.data() + w.size(), num);
                out.kind = Value::Kind::Ref;
                out.ref = {num, *gen};
                return true;
            }
            m_pos = save;
        }
        return true;
    }

    std::string_view m_s;
    std::size_t m_pos;
};

struct XrefEntry
{
    std::size_t offset = 0;
    long gen = 0;
    bool inUse = false;
};

/// The file as read: its objects by number, its newest trailer, the pages in order.
class PdfFile
{
public:
    /// release, when given, is called now and then while the pages are walked: a mapped
    /// file may drop what has been read from its resident pages.
    explicit PdfFile(std::string_view bytes, std::function<void()> release = {})
        : m_s(bytes), m_release(std::move(release))
    {
    }

    PdfOutlineResult read()
    {
        const std::size_t tail = m_s.size() > 2048 ? m_s.size() - 2048 : 0;
        const std::size_t at = m_s.rfind("startxref");
        if (at == std::string_view::npos || at < tail)
            return malformed("no startxref at the end of the file");
        Lexer lex(m_s, at + 9);
        const auto start = lex.whole();
        if (!start)
            return malformed("startxref gives no offset");
        m_startxref = static_cast<std::size_t>(*start);
        if (auto r = readXrefChain(); !r)
            return r;
        if (m_trailer.get("Encrypt"))
            return malformed("the file is encrypted");
        const Value *root = m_trailer.get("Root");
        const Value *size = m_trailer.get("Size");
        if (!root || root->kind != Value::Kind::Ref)
            return malformed("the trailer names no catalog");
        if (!size || size->kind != Value::Kind::Number || size->number < 1 ||
            size->number > kMaxObjectNumber)
            return malformed("the trailer's /Size is missing or out of range");
        m_size = static_cast<long>(size->number);
        m_rootRef = root->ref;
        if (auto r = object(m_rootRef, m_catalog); !r)
            return r;
        if (m_catalog.kind != Value::Kind::Dict)
            return malformed("the catalog is not a dictionary");
        const Value *pages = m_catalog.get("Pages");
        if (!pages || pages->kind != Value::Kind::Ref)
            return malformed("the catalog names no page tree");
        std::unordered_set<long> seen;
        return walkPages(pages->ref, std::nullopt, 0, seen);
    }

    /// The object ref points to, parsed.
    PdfOutlineResult object(Ref ref, Value &out) const
    {
        const auto it = m_xref.find(ref.num);
        if (it == m_xref.end() || !it->second.inUse || it->second.gen != ref.gen)
            return malformed("object " + std::to_string(ref.num) + " is not in the file");
        if (it->second.offset >= m_s.size())
            return malformed("object " + std::to_string(ref.num) + " lies past the end");
        Lexer lex(m_s, it->second.offset);
        const auto num = lex.whole();
        const auto gen = lex.whole();
        if (!num || !gen || *num != ref.num || *gen != ref.gen || !lex.keyword("obj"))
            return malformed("object " + std::to_string(ref.num) + " is not where the table says");
        Failure failure;
        if (!lex.value(out, 0, failure))
            return malformed("object " + std::to_string(ref.num) + ": " + failure.reason);
        return {};
    }

    /// A value, or the object it refers to.
    PdfOutlineResult resolve(const Value &v, Value &out) const
    {
        if (v.kind != Value::Kind::Ref) {
            out = v;
            return {};
        }
        return object(v.ref, out);
    }

    std::string_view bytes() const { return m_s; }
    std::size_t startxref() const { return m_startxref; }
    long size() const { return m_size; }
    const Value &trailer() const { return m_trailer; }
    const Value &catalog() const { return m_catalog; }
    Ref rootRef() const { return m_rootRef; }

    struct Page
    {
        Ref ref;
        double top = 0; ///< the top of its media box
    };
    const std::vector<Page> &pages() const { return m_pages; }

private:
    PdfOutlineResult readXrefChain()
    {
        std::unordered_set<std::size_t> seen;
        std::size_t at = m_startxref;
        for (int section = 0;; ++section) {
            if (section >= kMaxXrefSections || !seen.insert(at).second)
                return malformed("the cross-reference sections run in a loop");
            if (at >= m_s.size())
                return malformed("a cross-reference section lies past the end");
            Value trailer;
            if (auto r = readXrefSection(at, trailer); !r)
                return r;
            if (section == 0)
                m_trailer = trailer;
            const Value *prev = trailer.get("Prev");
            if (!prev)
                return {};
            if (prev->kind != Value::Kind::Number || prev->number < 0)
                return malformed("a trailer's /Prev is no offset");
            at = static_cast<std::size_t>(prev->number);
        }
    }

    PdfOutlineResult readXrefSection(std::size_t at, Value &trailer)
    {
        Lexer lex(m_s, at);
        if (!lex.keyword("xref")) {
            // "n 0 obj << /Type /XRef": tables in streams are compressed, which a listing's
            // writer never makes.
            return malformed("no cross-reference table where startxref points");
        }
        for (;;) {
            if (lex.keyword("trailer"))
                break;
            const auto first = lex.whole();
            const auto count = lex.whole();
            if (!first || !count)
                return malformed("a broken cross-reference table");
            if (*first > kMaxObjectNumber || *count > kMaxObjectNumber - *first)
                return malformed("a cross-reference table past the largest object number");
            for (long i = 0; i < *count; ++i) {
                const auto offset = lex.whole();
                const auto gen = lex.whole();
                const std::string_view kind = lex.word();
                if (!offset || !gen || (kind != "n" && kind != "f"))
                    return malformed("a broken cross-reference entry");
                // Sections are read newest first: an entry already seen is newer.
                m_xref.try_emplace(*first + i,
                                   XrefEntry{static_cast<std::size_t>(*offset), *gen, kind == "n"});
            }
        }
        Failure failure;
        if (!lex.value(trailer, 0, failure))
            return malformed("the trailer: " + failure.reason);
        if (trailer.kind != Value::Kind::Dict)
            return malformed("the trailer is not a dictionary");
        if (trailer.get("XRefStm"))
            return malformed("the file keeps objects in streams");
        return {};
    }

    static std::optional<double> mediaTop(const Value &box)
    {
        if (box.kind != Value::Kind::Array || box.items.size() != 4)
            return std::nullopt;
        for (const Value &v : box.items) {
            if (v.kind != Value::Kind::Number)
                return std::nullopt;
        }
        return std::max(box.items[1].number, box.items[3].number);
    }

    PdfOutlineResult walkPages(Ref ref, std::optional<double> inheritedTop, int depth,
                               std::unordered_set<long> &seen)
    {
        if (depth > kMaxPageTreeDepth)
            return malformed("the page tree is nested too deeply");
        if (!seen.insert(ref.num).second)
            return malformed("the page tree runs in a loop");
        Value node;
        if (auto r = object(ref, node); !r)
            return r;
        if (node.kind != Value::Kind::Dict)
            return malformed("a page tree node is not a dictionary");
        std::optional<double> top = inheritedTop;
        if (const Value *box = node.get("MediaBox")) {
            Value resolved;
            if (auto r = resolve(*box, resolved); !r)
                return r;
            top = mediaTop(resolved);
            if (!top)
                return malformed("a broken /MediaBox");
        }
        const Value *type = node.get("Type");
        const Value *kids = node.get("Kids");
        const bool isTree = type ? (type->kind == Value::Kind::Name && type->name == "Pages")
                                 : kids != nullptr;
        if (!isTree) {
            if (!top)
                return malformed("a page without a /MediaBox");
            m_pages.push_back({ref, *top});
            // A page object is read once: every listing page touched and kept resident
            // would cost as much memory as the file.
            if (m_release && m_pages.size() % kPagesBetweenReleases == 0)
                m_release();
            return {};
        }
        if (!kids)
            return malformed("a page tree node without /Kids");
        Value list;
        if (auto r = resolve(*kids, list); !r)
            return r;
        if (list.kind != Value::Kind::Array)
            return malformed("/Kids is not an array");
        for (const Value &kid : list.items) {
            if (kid.kind != Value::Kind::Ref)
                return malformed("/Kids holds something other than a reference");
            if (auto r = walkPages(kid.ref, top, depth + 1, seen); !r)
                return r;
        }
        return {};
    }

    static constexpr std::size_t kPagesBetweenReleases = 64;

    std::string_view m_s;
    std::function<void()> m_release;
    std::size_t m_startxref = 0;
    long m_size = 0;
    std::unordered_map<long, XrefEntry> m_xref;
    Value m_trailer;
    Value m_catalog;
    Ref m_rootRef;
    std::vector<Page> m_pages;
};

std::string number(double v)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v,
                                         std::chars_format::fixed, 2);
    std::string s = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    // "12.50" and "12.00" as "12.5" and "12".
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool point = s.back() == '.';
        s.pop_back();
        if (point)
            break;
    }
    return s == "-0" ? "0" : s;
}

std::string refText(Ref r)
{
    return std::to_string(r.num) + " " + std::to_string(r.gen) + " R";
}

/// Bookmarks shown when their parent is opened, and each of theirs that is open.
long visibleCount(const std::vector<PdfBookmark> &items)
{
    long n = 0;
    for (const PdfBookmark &b : items)
        n += 1 + (b.open ? visibleCount(b.children) : 0);
    return n;
}

long totalCount(const std::vector<PdfBookmark> &items)
{
    long n = 0;
    for (const PdfBookmark &b : items)
        n += 1 + totalCount(b.children);
    return n;
}

/// Writes new and replaced objects after the old bytes and keeps the table of their offsets.
class UpdateWriter
{
public:
    UpdateWriter(const PdfFile &file, std::string &out) : m_file(file), m_out(out)
    {
        const std::string_view s = file.bytes();
        if (!s.empty() && s.back() != '\n' && s.back() != '\r')
            m_out += '\n';
        m_next = file.size();
    }

    long allocate() { return m_next++; }
    long size() const { return m_next; }

    void begin(Ref r)
    {
        m_offsets.emplace_back(r, m_file.bytes().size() + m_out.size());
        m_out += std::to_string(r.num) + " " + std::to_string(r.gen) + " obj\n";
    }
    void end() { m_out += "\nendobj\n"; }
    std::string &out() { return m_out; }

    /// dict's entries as they stood, without those in skipped.
    void copyEntries(const Value &dict, std::initializer_list<std::string_view> skipped)
    {
        const std::string_view s = m_file.bytes();
        for (const auto &[key, value] : dict.entries) {
            if (std::find(skipped.begin(), skipped.end(), key) != skipped.end())
                continue;
            m_out += "/";
            m_out += key;
            m_out += " ";
            m_out += s.substr(value.begin, value.end - value.begin);
            m_out += "\n";
        }
    }

    void finish(std::optional<Ref> info)
    {
        std::sort(m_offsets.begin(), m_offsets.end(),
                  [](const auto &a, const auto &b) { return a.first.num < b.first.num; });
        const std::size_t xrefAt = m_file.bytes().size() + m_out.size();
        m_out += "xref\n";
        for (std::size_t i = 0; i < m_offsets.size();) {
            std::size_t j = i + 1;
            while (j < m_offsets.size() && m_offsets[j].first.num == m_offsets[j - 1].first.num + 1)
                ++j;
            m_out += std::to_string(m_offsets[i].first.num) + " " + std::to_string(j - i) + "\n";
            for (; i < j; ++i) {
                char line[32];
                std::snprintf(line, sizeof line, "%010zu %05ld n\r\n", m_offsets[i].second,
                              m_offsets[i].first.gen);
                m_out += line;
            }
        }
        m_out += "trailer\n<< /Size " + std::to_string(m_next) + " /Root " +
                 refText(m_file.rootRef());
        if (info)
            m_out += " /Info " + refText(*info);
        if (const Value *id = m_file.trailer().get("ID"))
            m_out += " /ID " + std::string(m_file.bytes().substr(id->begin, id->end - id->begin));
        m_out += " /Prev " + std::to_string(m_file.startxref()) + " >>\nstartxref\n" +
                 std::to_string(xrefAt) + "\n%%EOF\n";
    }

private:
    const PdfFile &m_file;
    std::string &m_out;
    long m_next = 0;
    std::vector<std::pair<Ref, std::size_t>> m_offsets;
};

/// The numbers of the outline's objects, given out in the order they are written.
struct OutlineNode
{
    const PdfBookmark *bookmark = nullptr;
    long num = 0;
    std::vector<OutlineNode> children;
};

void number(std::vector<OutlineNode> &nodes, const std::vector<PdfBookmark> &items,
            UpdateWriter &w)
{
    for (const PdfBookmark &b : items) {
        nodes.push_back({&b, w.allocate(), {}});
        number(nodes.back().children, b.children, w);
    }
}

PdfOutlineResult checkPages(const std::vector<PdfBookmark> &items, std::size_t pages)
{
    for (const PdfBookmark &b : items) {
        if (b.page < 0 || static_cast<std::size_t>(b.page) >= pages)
            return {err::InvalidCall, "bookmark \"" + b.title + "\" names page " +
                                          std::to_string(b.page + 1) + " of " +
                                          std::to_string(pages)};
        if (auto r = checkPages(b.children, pages); !r)
            return r;
    }
    return {};
}

void writeItems(const std::vector<OutlineNode> &nodes, long parent, const PdfFile &file,
                UpdateWriter &w)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const OutlineNode &n = nodes[i];
        const PdfBookmark &b = *n.bookmark;
        const PdfFile::Page &page = file.pages()[static_cast<std::size_t>(b.page)];
        w.begin({n.num, 0});
        std::string &o = w.out();
        o += "<< /Title " + pdfTextString(b.title) + " /Parent " + refText({parent, 0});
        if (i > 0)
            o += " /Prev " + refText({nodes[i - 1].num, 0});
        if (i + 1 < nodes.size())
            o += " /Next " + refText({nodes[i + 1].num, 0});
        if (!n.children.empty()) {
            const long count = visibleCount(b.children);
            o += " /First " + refText({n.children.front().num, 0}) + " /Last " +
                 refText({n.children.back().num, 0}) + " /Count " +
                 std::to_string(b.open ? count : -count);
        }
        o += " /Dest [" + refText(page.ref) + " /XYZ null " + number(page.top - b.y) +
             " null] >>";
        w.end();
        writeItems(n.children, n.num, file, w);
    }
}

/// Undoes a mapping of a whole file when it goes out of scope.
struct Mapping
{
    void *data = MAP_FAILED;
    std::size_t size = 0;
    ~Mapping()
    {
        if (data != MAP_FAILED)
            ::munmap(data, size);
    }
    std::string_view bytes() const { return {static_cast<const char *>(data), size}; }
    /// The pages read so far leave memory; the bytes stay readable, from the file again.
    void release() const
    {
        if (data != MAP_FAILED)
            ::madvise(data, size, MADV_DONTNEED);
    }
};

PdfOutlineResult mapFile(int fd, Mapping &map)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {errorFromErrno(errno), "fstat failed"};
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        return malformed("not a PDF file");
    map.size = static_cast<std::size_t>(st.st_size);
    map.data = ::mmap(nullptr, map.size, PROT_READ, MAP_SHARED, fd, 0);
    if (map.data == MAP_FAILED)
        return {errno == ENOMEM ? err::OutOfMemory : errorFromErrno(errno), "mmap failed"};
    // Only the tail and the page objects are read: no read-ahead around each of them.
    ::madvise(map.data, map.size, MADV_RANDOM);
    return {};
}

int writeAllAt(int fd, std::string_view bytes, off_t at)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == ENOSPC ? err::DiskFull : errorFromErrno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    return 0;
}

} // namespace

std::string pdfTextString(std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    const auto unit = [&](std::uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(u >> shift) & 0xF];
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + n > utf8.size() || !isValidUtf8(utf8.substr(i, n))) {
            unit(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t c = n == 1 ? lead : lead & (0x3F >> (n - 1));
        for (std::size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(c);
        }
        i += n;
    }
    return out + ">";
}

namespace {

PdfOutlineResult outlineUpdate(std::string_view pdf, const PdfOutline &outline,
                               std::string &update, std::function<void()> release)
{
    update.clear();
    if (!pdf.starts_with("%PDF-"))
        return malformed("not a PDF file");
    PdfFile file(pdf, std::move(release));
    if (auto r = file.read(); !r)
        return r;
    if (auto r = checkPages(outline.bookmarks, file.pages().size()); !r)
        return r;
    if (outline.title.empty() && outline.bookmarks.empty())
        return {};
    if (file.size() + totalCount(outline.bookmarks) + 2 > kMaxObjectNumber)
        return {err::InvalidCall, "too many bookmarks"};

    std::string out;
    UpdateWriter w(file, out);
    std::optional<Ref> info;
    if (const Value *old = file.trailer().get("Info"); old && old->kind == Value::Kind::Ref)
        info = old->ref;
    if (!outline.bookmarks.empty()) {
        const long root = w.allocate();
        std::vector<OutlineNode> nodes;
        number(nodes, outline.bookmarks, w);
        w.begin(file.rootRef());
        out += "<<\n";
        w.copyEntries(file.catalog(), {"Outlines", "PageMode"});
        out += "/Outlines " + refText({root, 0}) + "\n/PageMode /UseOutlines\n>>";
        w.end();
        w.begin({root, 0});
        out += "<< /Type /Outlines /First " + refText({nodes.front().num, 0}) + " /Last " +
               refText({nodes.back().num, 0}) + " /Count " +
               std::to_string(visibleCount(outline.bookmarks)) + " >>";
        w.end();
        writeItems(nodes, root, file, w);
    }
    if (!outline.title.empty()) {
        Value oldInfo;
        const bool keep = info && file.object(*info, oldInfo) && oldInfo.kind == Value::Kind::Dict;
        if (!keep)
            info = Ref{w.allocate(), 0};
        w.begin(*info);
        out += "<<\n";
        if (keep)
            w.copyEntries(oldInfo, {"Title"});
        out += "/Title " + pdfTextString(outline.title) + "\n>>";
        w.end();
    }
    w.finish(info);
    update = std::move(out);
    return {};
}

PdfOutlineResult outlineUpdate(const Mapping &map, const PdfOutline &outline, std::string &update)
{
    return outlineUpdate(map.bytes(), outline, update, [&map] { map.release(); });
}

} // namespace

PdfOutlineResult pdfOutlineUpdate(std::string_view pdf, const PdfOutline &outline,
                                  std::string &update)
{
    return outlineUpdate(pdf, outline, update, {});
}

PdfOutlineResult appendPdfOutline(int fd, const PdfOutline &outline)
{
    std::string update;
    off_t length = 0;
    {
        Mapping map;
        if (auto r = mapFile(fd, map); !r)
            return r;
        if (auto r = outlineUpdate(map, outline, update); !r)
            return r;
        length = static_cast<off_t>(map.size);
    }
    if (const int e = writeAllAt(fd, update, length)) {
        if (::ftruncate(fd, length) != 0) {
            // The old length cannot be restored; the error already says the file is bad.
        }
        return {e, "writing the outline failed"};
    }
    return {};
}

PdfOutlineResult addPdfOutline(const std::string &path, const PdfOutline &outline)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {errorFromErrno(errno), "cannot open " + path};
    std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *p) {
        ::close(*p);
        delete p;
    });
    Mapping map;
    if (auto r = mapFile(fd, map); !r)
        return r;
    std::string update;
    if (auto r = outlineUpdate(map, outline, update); !r)
        return r;
    PrivateTempFile scratch;
    if (const int e = scratch.open())
        return {e, "no scratch file"};
    // In pieces, so that the buffer never holds the whole file.
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t at = 0; at < map.size; at += kPiece) {
        if (const int e = scratch.write(map.bytes().substr(at, kPiece)))
            return {e, "writing the scratch file failed"};
    }
    int e = scratch.write(update);
    if (e == 0)
        e = scratch.flush();
    if (e != 0)
        return {e, "writing the scratch file failed"};
    if ((e = replaceFileFrom(path, scratch.fd(), SaveFlush::System)) != 0)
        return {e, "replacing " + path + " failed"};
    return {};
}

} // namespace tovrik
