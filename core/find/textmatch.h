#pragma once
// Finding a text, a whole word or a regular expression in a source's lines: the one engine
// of find in project and of tovrik-list grep. A line is matched as the code view shows it,
// decoded with its file's encoding; hits are given back in the line's own bytes.

#include "core/text/encoding.h"
#include "core/vb/tokenizer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

enum class SearchWhere : std::uint8_t { Code, Comments, Strings, All };

struct SearchQuery
{
    std::string text; ///< UTF-8
    bool wholeWord = false;
    bool matchCase = false;
    /// text is a regular expression, in PCRE2's syntax (QRegularExpression's): \b, \w and
    /// \d stay ASCII; letters of any script match either case without matchCase.
    bool regex = false;
    SearchWhere where = SearchWhere::All;
};

/// One hit in a line, in the line's bytes as the file holds them.
struct LineHit
{
    std::uint32_t column = 0;
    std::uint32_t length = 0;
};

/// A query made ready once (its expression compiled), then shared by any number of
/// TextMatchers on any threads.
class TextPattern
{
public:
    explicit TextPattern(SearchQuery query);
    ~TextPattern();
    TextPattern(const TextPattern &) = delete;
    TextPattern &operator=(const TextPattern &) = delete;

    const SearchQuery &query() const { return m_query; }
    /// An empty text, or an expression that does not compile, finds nothing.
    bool usable() const;
    /// Why the expression does not compile (the engine's message and where), else empty.
    const std::string &problem() const { return m_problem; }
    /// False when bytes cannot hold a hit in any page: a text of ASCII alone that they lack
    /// (letter case aside unless it counts). Asked before a file's encoding is worked out.
    bool mayMatch(std::string_view bytes) const;

private:
    friend class TextMatcher;
    struct Compiled;

    SearchQuery m_query;
    /// Set for a text of ASCII alone: it is sought in the bytes of any page as they are.
    std::string m_asciiNeedle;
    std::unique_ptr<Compiled> m_compiled;
    std::string m_problem;
};

/// Finds a pattern's hits one line at a time; one per thread.
class TextMatcher
{
public:
    explicit TextMatcher(const TextPattern &pattern);
    ~TextMatcher();
    TextMatcher(const TextMatcher &) = delete;
    TextMatcher &operator=(const TextMatcher &) = delete;

    const SearchQuery &query() const { return m_pattern.query(); }
    const TextPattern &pattern() const { return m_pattern; }
    /// The page of the lines that follow; CP932 until set.
    void setEncoding(Encoding encoding);
    Encoding encoding() const { return m_encoding; }
    /// The bytes of the file whose lines follow (they must stay as they are until the next
    /// file); false when none of its lines can hold a hit: most files of a project are
    /// passed by with one look.
    bool beginFile(std::string_view bytes);
    /// Appends the hits of line (its bytes, without the end mark) to out, left to right,
    /// none overlapping. tokens are the line's, read only when the query looks in one kind
    /// of text. A line the pattern matches only emptily has one hit of length 0.
    void find(std::string_view line, const std::vector<Token> &tokens, std::vector<LineHit> &out);

private:
    void findBytes(std::string_view line, const std::vector<Token> &tokens,
                   std::vector<LineHit> &out);
    void findDecoded(std::string_view line, const std::vector<Token> &tokens,
                     std::vector<LineHit> &out);
    bool wanted(std::size_t column, const std::vector<Token> &tokens) const;

    const TextPattern &m_pattern;
    Encoding m_encoding = Encoding::Cp932;
    CharStep m_step;
    void *m_matchData = nullptr;
    std::string_view m_file; ///< as beginFile had it
    std::string m_folded;    ///< m_file's letters in one case, for the byte search without case
    std::string m_decoded;
    std::vector<std::uint32_t> m_rawAt; ///< per byte of m_decoded: its character's raw start
};

/// One line that holds hits, as a search over files gives them.
struct TextHit
{
    std::uint32_t member = 0; ///< which member of the index searched
    std::uint32_t line = 0;   ///< 1-based
    std::vector<LineHit> hits;
    std::string text;                    ///< the line, in the member's bytes
    std::string procedureName;           ///< the procedure's name (bytes), empty at module level
    std::uint32_t procedureLine = 0;     ///< its header line, 0 at module level
    Encoding encoding = Encoding::Cp932; ///< what text and procedureName are in
};

/// The lines of a source file's bytes (a form's when objectDefinition) that hold hits, in
/// the matcher's encoding, each with its procedure found by the sections' rule.
std::vector<TextHit> findInSource(std::string_view bytes, bool objectDefinition,
                                  TextMatcher &matcher);

} // namespace tovrik
