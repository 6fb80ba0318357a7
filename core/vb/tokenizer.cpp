/*
 * Cuts VB source, one line per call, into tokens that lie end to end and are appended to the
 * caller's vector. tokenizeLine first deals with lines that are one piece as a whole, such as
 * continued comments, then with object definitions, directives and attributes, and last walks the
 * rest token by token, with LineLexer finding where each ends. What a line leaves open goes back
 * in the returned state, so lines must come in order, each with the state of the one before. The
 * character step chosen by charStepOf keeps the second byte of a double-byte character from being
 * taken for a quote or bracket.
 */
#include "core/vb/tokenizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tovrik {
namespace {

// Reserved words only: words VB lets a program use as names (Name, Text, Input, Load...)
// stay identifiers, so the index still sees them.
constexpr std::array kKeywords = std::to_array<std::string_view>({
    "ADDRESSOF", "ALIAS", "AND", "ANY", "AS", "BOOLEAN", "BYREF", "BYTE", "BYVAL", "CALL",
    "CASE", "CBOOL", "CBYTE", "CCUR", "CDATE", "CDBL", "CDEC", "CINT", "CLNG", "CLOSE",
    "CONST", "CSNG", "CSTR", "CURRENCY", "CVAR", "DATE", "DECIMAL", "DECLARE", "DEFBOOL",
    "DEFBYTE", "DEFCUR", "DEFDATE", "DEFDBL", "DEFDEC", "DEFINT", "DEFLNG", "DEFOBJ",
    "DEFSNG", "DEFSTR", "DEFVAR", "DIM", "DO", "DOUBLE", "EACH", "ELSE", "ELSEIF", "EMPTY",
    "END", "ENUM", "EQV", "ERASE", "ERROR", "EVENT", "EXIT", "FALSE", "FOR", "FRIEND",
    "FUNCTION", "GET", "GLOBAL", "GOSUB", "GOTO", "IF", "IMP", "IMPLEMENTS", "IN", "INTEGER",
    "IS", "LET", "LIB", "LIKE", "LONG", "LOOP", "LSET", "ME", "MOD", "NEW", "NEXT", "NOT",
    "NOTHING", "NULL", "OBJECT", "ON", "OPEN", "OPTION", "OPTIONAL", "OR", "PARAMARRAY",
    "PRESERVE", "PRINT", "PRIVATE", "PROPERTY", "PUBLIC", "PUT", "RAISEEVENT", "REDIM", "REM",
    "RESUME", "RETURN", "RSET", "SELECT", "SET", "SINGLE", "STATIC", "STEP", "STOP", "STRING",
    "SUB", "THEN", "TO", "TRUE", "TYPE", "TYPEOF", "UNTIL", "VARIANT", "WEND", "WHILE", "WITH",
    "WITHEVENTS", "XOR",
});
// Must be at least the length of the longest word above. A keyword of 11 letters would get a
// bucket index of 286 or more, past the end of the table.
constexpr std::size_t kLongestKeyword = 10;

/// Keywords by length and first letter, so a word is compared with two or three at most.
struct KeywordTable
{
    // The index is length * 26 + letter, so "DIM" lies in bucket 3 * 26 + 3 = 81. The words must
    // be in capitals for this to hold.
    std::array<std::vector<std::string_view>, (kLongestKeyword + 1) * 26> buckets;
    KeywordTable()
    {
        for (std::string_view k : kKeywords)
            buckets[k.size() * 26 + static_cast<std::size_t>(k[0] - 'A')].push_back(k);
    }
};

const KeywordTable &keywordTable()
{
    // Built on the first call and kept; the views in it point at string literals, which live as
    // long as the program.
    static const KeywordTable table;
    return table;
}

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

/// Letters, digits and "_" continue a name; so does every character beyond ASCII (kana,
/// kanji, accented letters), as VB's double-byte versions allow.
bool isIdentChar(unsigned char c)
{
    return isAsciiLetter(c) || isDigit(c) || c == '_' || c >= 0x80;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only word is folded to capitals; upper must be in capitals already, or its letters match
// nothing.
bool equalsUpper(std::string_view word, std::string_view upper)
{
    if (word.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (asciiUpper(word[i]) != upper[i])
            return false;
    }
    return true;
}

/// True when the line ends with a blank, "_" and nothing but blanks. A "_" after a blank
/// always starts a character: no code page has a blank as a lead byte.
bool endsWithContinuation(std::string_view line, std::size_t from = 0)
{
    std::size_t e = line.size();
    while (e > from && isBlank(line[e - 1]))
        --e;
    if (e <= from || line[e - 1] != '_')
        return false;
    // The byte before the mark decides: "a + _" continues, while in "total_" the "_" belongs to a
    // name. A "_" that is the line's first byte counts too.
    return e - 1 == 0 || isBlank(line[e - 2]);
}

// Finds token ends on one line. The scanning methods take a byte index and return the index just
// past what they read, leaving the position to the caller; push alone writes to the output. It
// keeps a view of the line and a reference to the vector, so both must outlive it.
class LineLexer
{
public:
    LineLexer(std::string_view line, std::vector<Token> &out, CharStep step)
        : m_s(line), m_n(line.size()), m_out(out), m_step(step)
    {
    }

    std::size_t charLen(std::size_t i) const
    {
        if (static_cast<unsigned char>(m_s[i]) < 0x80)
            return 1;
        // At least 1, so that scans move on, and at most the bytes left, so that a lead byte cut
        // off at the line's end does not lead past it. Needs i < m_n.
        return std::clamp<std::size_t>(m_step(m_s, i), 1, m_n - i);
    }

    void push(TokenKind kind, std::size_t b, std::size_t e)
    {
        // Empty spans are dropped, so callers may push blanks or a comment that turn out not to be
        // there.
        if (e > b)
            m_out.push_back({static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(e - b), kind});
    }

    std::size_t skipBlanks(std::size_t i) const
    {
        while (i < m_n && isBlank(m_s[i]))
            ++i;
        return i;
    }

    /// End of the ASCII word at i (letters, digits, "_").
    std::size_t asciiWordEnd(std::size_t i) const
    {
        while (i < m_n && (isAsciiLetter(static_cast<unsigned char>(m_s[i]))
                           || isDigit(static_cast<unsigned char>(m_s[i])) || m_s[i] == '_'))
            ++i;
        return i;
    }

    std::size_t identEnd(std::size_t i) const
    {
        // Stepping by characters keeps a trail byte in the ASCII range inside the name: in CP932
        // it can be 0x5C, a backslash when it stands alone.
        while (i < m_n && isIdentChar(static_cast<unsigned char>(m_s[i])))
            i += charLen(i);
        return i;
    }

    /// End of a string literal opening at i; an unclosed one ends with the line.
    std::size_t stringEnd(std::size_t i) const
    {
        ++i;
        while (i < m_n) {
            if (m_s[i] == '"') {
                // A doubled quote is a quote within the string: for "a""b" the scan passes the
                // pair at 2 and 3, stops at the quote at 5 and returns 6.
                if (i + 1 < m_n && m_s[i + 1] == '"') {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            i += charLen(i);
        }
        return m_n;
    }

    /// Where a comment starts at or after i (a "'" outside a string), else the line's end.
    std::size_t commentStart(std::size_t i) const
    {
        while (i < m_n) {
            if (m_s[i] == '\'')
                return i;
            i = m_s[i] == '"' ? stringEnd(i) : i + charLen(i);
        }
        return m_n;
    }

    // Expects i at a digit, at a "." with a digit after it, or at "&H" or "&O" with a valid digit
    // after it; the letter after "&" is read without a bounds check.
    std::size_t numberEnd(std::size_t i) const
    {
        // Gives 0 past the end, which is no digit, suffix or name character, so the look-ahead
        // below needs no bounds checks.
        const auto at = [&](std::size_t k) { return k < m_n ? static_cast<unsigned char>(m_s[k]) : 0; };
        if (m_s[i] == '&') {
            const bool hex = asciiUpper(m_s[i + 1]) == 'H';
            i += 2;
            while (i < m_n && (hex ? std::isxdigit(at(i)) != 0 : (at(i) >= '0' && at(i) <= '7')))
                ++i;
            // The closing mark in "&HFF&" is part of the number, but in "&HFF&x" it is left over
            // as an operator.
            if ((at(i) == '&' || at(i) == '%') && !isIdentChar(at(i + 1)))
                ++i;
            return i;
        }
        while (isDigit(at(i)))
            ++i;
        // A point with no digit after it is not taken: "1.5" is one number, "1." a number and an
        // operator.
        if (at(i) == '.' && isDigit(at(i + 1))) {
            ++i;
            while (isDigit(at(i)))
                ++i;
        }
        const char e = asciiUpper(static_cast<char>(at(i)));
        if (e == 'E' || e == 'D') {
            // k tries the exponent and i moves only once a digit is found: "1E+5" is read whole,
            // while "1E" ends after the 1 and the E starts a word.
            std::size_t k = i + 1;
            if (at(k) == '+' || at(k) == '-')
                ++k;
            if (isDigit(at(k))) {
                while (isDigit(at(k)))
                    ++k;
                i = k;
            }
        }
        const unsigned char suffix = at(i);
        if ((suffix == '%' || suffix == '&' || suffix == '!' || suffix == '#' || suffix == '@')
            && !isIdentChar(at(i + 1)))
            ++i;
        return i;
    }

    /// The end of a date literal #...# at i, or 0 when the "#" opens none (a file number,
    /// a type suffix already taken, a stray one).
    std::size_t dateEnd(std::size_t i) const
    {
        bool digit = false, separator = false;
        for (std::size_t k = i + 1; k < m_n; ++k) {
            const char c = m_s[k];
            // Both a digit and a separator are required, so "#1/2/2000#" at 0 gives 10. In "#1, x"
            // the comma ends the search with 0, which can mean "none" because a real end is always
            // greater.
            if (c == '#')
                return digit && separator ? k + 1 : 0;
            if (isDigit(static_cast<unsigned char>(c)))
                digit = true;
            else if (c == '/' || c == '-' || c == ':')
                separator = true;
            else if (!(c == ' ' || c == '.' || asciiUpper(c) == 'A' || asciiUpper(c) == 'P'
                       || asciiUpper(c) == 'M'))
                return 0;
        }
        return 0;
    }

    std::string_view s() const { return m_s; }
    std::size_t n() const { return m_n; }

private:
    std::string_view m_s;
    std::size_t m_n;
    std::vector<Token> &m_out;
    CharStep m_step;
};

// Takes just the first word after the "#", so "#End If" is recognised by its END.
bool isPreprocessorWord(std::string_view w)
{
    return equalsUpper(w, "IF") || equalsUpper(w, "ELSEIF") || equalsUpper(w, "ELSE")
           || equalsUpper(w, "END") || equalsUpper(w, "CONST");
}

} // namespace

bool isKeyword(std::string_view word)
{
    if (word.empty() || word.size() > kLongestKeyword)
        return false;
    const char first = asciiUpper(word[0]);
    // Keeps the bucket index in range: words that begin with "_" or a byte beyond ASCII leave
    // here.
    if (first < 'A' || first > 'Z')
        return false;
    for (std::string_view k :
         keywordTable().buckets[word.size() * 26 + static_cast<std::size_t>(first - 'A')]) {
        if (equalsUpper(word, k))
            return true;
    }
    return false;
}

TokenState tokenizeLine(std::string_view line, TokenState state, std::vector<Token> &out,
                        CharStep step)
{
    using Continued = TokenState::Continued;
    LineLexer lx(line, out, step);
    const std::size_t n = line.size();
    // out may already hold tokens of earlier lines; counting from here gives those of this line.
    const std::size_t firstToken = out.size();
    // Starting from a copy carries objectHead and objectDepth over; continued and objectLine hold
    // for a single line and are set anew.
    TokenState next = state;
    next.continued = Continued::No;
    next.objectLine = false;

    // A continued comment, directive or attribute takes the whole line.
    if (state.continued == Continued::Comment || state.continued == Continued::Preprocessor
        || state.continued == Continued::Attribute) {
        const TokenKind kind = state.continued == Continued::Comment        ? TokenKind::Comment
                               : state.continued == Continued::Preprocessor ? TokenKind::Preprocessor
                                                                            : TokenKind::Attribute;
        lx.push(kind, 0, n);
        // The state is handed on while lines end in a continuation mark; the first without one is
        // the last line of the piece.
        if (endsWithContinuation(line))
            next.continued = state.continued;
        return next;
    }

    std::size_t i = lx.skipBlanks(0);
    lx.push(TokenKind::Whitespace, 0, i);
    // After a code continuation the line begins in the middle of a statement, so the object,
    // directive and attribute checks are passed over, and a first word REM opens no comment.
    const bool lineStart = state.continued == Continued::No;

    // The object definition: its head lines, then every line down to the last End.
    bool objectLine = false;
    if (lineStart && (state.objectHead || state.objectDepth > 0)) {
        const std::string_view word = line.substr(i, lx.asciiWordEnd(i) - i);
        if (state.objectDepth > 0) {
            objectLine = true;
        } else if (i == n || equalsUpper(word, "VERSION") || equalsUpper(word, "OBJECT")
                   || equalsUpper(word, "BEGIN")) {
            objectLine = true;
        } else {
            // The first line that is not blank and does not begin with one of the head words ends
            // the head for good; a later "Begin" is then ordinary code.
            next.objectHead = false;
        }
        if (objectLine) {
            // Nesting is counted by the line's first word: "Begin" takes the depth from 0 to 1,
            // "BeginProperty" to 2, "EndProperty" back to 1, and the last "End" to 0, which closes
            // the head as well.
            if (equalsUpper(word, "BEGIN") || equalsUpper(word, "BEGINPROPERTY")) {
                ++next.objectDepth;
            } else if ((equalsUpper(word, "END") || equalsUpper(word, "ENDPROPERTY"))
                       && next.objectDepth > 0) {
                --next.objectDepth;
                if (next.objectDepth == 0)
                    next.objectHead = false;
            }
            next.objectLine = true;
        }
    }

    if (lineStart && !objectLine && i < n) {
        if (line[i] == '#') {
            // Blanks may stand between the "#" and its word. If the word is no directive, the line
            // goes on to the token loop.
            const std::size_t w = lx.skipBlanks(i + 1);
            if (isPreprocessorWord(line.substr(w, lx.asciiWordEnd(w) - w))) {
                const std::size_t c = lx.commentStart(i);
                lx.push(TokenKind::Preprocessor, i, c);
                lx.push(TokenKind::Comment, c, n);
                // The mark belongs to whatever ends the line: after a "'" the next line goes on as
                // comment, otherwise as directive.
                if (endsWithContinuation(line, i))
                    next.continued = c < n ? Continued::Comment : Continued::Preprocessor;
                return next;
            }
        } else {
            const std::size_t w = lx.asciiWordEnd(i);
            // A blank or the line's end must follow, so "Attribute=1" is read as code.
            if (equalsUpper(line.substr(i, w - i), "ATTRIBUTE") && (w == n || isBlank(line[w]))) {
                lx.push(TokenKind::Attribute, i, n);
                if (endsWithContinuation(line, i))
                    next.continued = Continued::Attribute;
                return next;
            }
        }
    }

    // True where REM opens a comment and where a number may be a line number.
    bool statementStart = lineStart && !objectLine;
    bool afterMember = false; // the last token was "." or "!": a name follows, never a keyword
    TokenKind prevKind = TokenKind::Whitespace;
    char prevChar = 0; // the last byte of the last token that was no whitespace
    const auto commentToEnd = [&](std::size_t from) {
        lx.push(TokenKind::Comment, from, n);
        if (endsWithContinuation(line, from))
            next.continued = Continued::Comment;
    };
    while (i < n) {
        const auto c = static_cast<unsigned char>(line[i]);
        const unsigned char c1 = i + 1 < n ? static_cast<unsigned char>(line[i + 1]) : 0;
        std::size_t e;
        TokenKind kind;
        // Blanks leave the flags and the previous token's kind and byte alone, so the tests below
        // look back across them.
        if (isBlank(static_cast<char>(c))) {
            lx.push(TokenKind::Whitespace, i, lx.skipBlanks(i));
            i = lx.skipBlanks(i);
            continue;
        }
        if (c == '\'') {
            commentToEnd(i);
            return next;
        }
        if (c == '"') {
            e = lx.stringEnd(i);
            kind = TokenKind::String;
        } else if (isAsciiLetter(c) || c >= 0x80 || (c == '_' && isIdentChar(c1))) {
            e = lx.identEnd(i);
            const std::string_view word = line.substr(i, e - i);
            bool suffixed = false;
            if (e < n) {
                const char s = line[e];
                // The mark is a type suffix only when no name character follows: "a$" is one
                // token, but in "rs!Name" the "!" is left to be an operator. A suffixed word is
                // never a keyword, so "Date$" is an identifier though "Date" is reserved.
                if ((s == '%' || s == '&' || s == '!' || s == '#' || s == '@' || s == '$')
                    && (e + 1 >= n || !isIdentChar(static_cast<unsigned char>(line[e + 1])))) {
                    ++e;
                    suffixed = true;
                }
            }
            kind = TokenKind::Identifier;
            if (!afterMember && !suffixed) {
                if (isKeyword(word)) {
                    if (statementStart && equalsUpper(word, "REM")) {
                        commentToEnd(i);
                        return next;
                    }
                    kind = TokenKind::Keyword;
                } else if (objectLine && (equalsUpper(word, "BEGIN")
                                          || equalsUpper(word, "BEGINPROPERTY")
                                          || equalsUpper(word, "ENDPROPERTY"))) {
                    // These words are not in the keyword table, so on other lines they are plain
                    // names. "End" needs no mention here because it is reserved everywhere.
                    kind = TokenKind::Keyword;
                }
            }
        } else if (c == '[' && lx.s().find(']', i) != std::string_view::npos) {
            // Brackets hold no quote or "]" of their own; a trail byte "]" is stepped over.
            std::size_t k = i + 1;
            while (k < n && line[k] != ']')
                k += lx.charLen(k);
            // The find above looks at bytes and may have met a trail byte. If stepping by
            // characters reaches no real "]", the "[" stands alone as an operator.
            if (k < n) {
                e = k + 1;
                kind = TokenKind::Identifier;
            } else {
                e = i + 1;
                kind = TokenKind::Operator;
            }
        } else if (isDigit(c)
                   || (c == '.' && isDigit(c1) && prevKind != TokenKind::Identifier
                       && prevChar != ')' && prevChar != ']')) {
            // ".5" is a number after a keyword or operator, as in "Print .5"; after a name, ")" or
            // "]" the point is an operator.
            e = lx.numberEnd(i);
            kind = TokenKind::Number;
        } else if (c == '&' && (asciiUpper(static_cast<char>(c1)) == 'H' || asciiUpper(static_cast<char>(c1)) == 'O')
                   && i + 2 < n
                   && (asciiUpper(static_cast<char>(c1)) == 'H'
                           ? std::isxdigit(static_cast<unsigned char>(line[i + 2])) != 0
                           : (line[i + 2] >= '0' && line[i + 2] <= '7'))) {
            // "&H1F" comes here, but "&Home" does not, as "o" is no hex digit: it becomes an
            // operator and a name.
            e = lx.numberEnd(i);
            kind = TokenKind::Number;
        } else if (c == '#' && lx.dateEnd(i) != 0) {
            // Dates share the Number kind. For the "#" in "Close #1" dateEnd gives 0, and it ends
            // up as an operator.
            e = lx.dateEnd(i);
            kind = TokenKind::Number;
        } else if (c == '_' && (i == 0 || isBlank(line[i - 1])) && lx.skipBlanks(i + 1) == n) {
            lx.push(TokenKind::Continuation, i, i + 1);
            lx.push(TokenKind::Whitespace, i + 1, n);
            next.continued = Continued::Code;
            return next;
        } else {
            e = i + lx.charLen(i);
            // Keeping ":=" together matters beyond its looks: a lone ":" starts a new statement,
            // which the one in "Foo a:=1" must not do.
            if ((c == '<' && (c1 == '=' || c1 == '>')) || (c == '>' && c1 == '=')
                || (c == ':' && c1 == '='))
                e = i + 2;
            kind = TokenKind::Operator;
        }
        lx.push(kind, i, e);
        // A number that is the line's first token, blanks aside, keeps the statement start open,
        // so in "10 Rem note" the Rem still opens a comment.
        const bool lineNumber = kind == TokenKind::Number && statementStart && prevKind == TokenKind::Whitespace
                                && out.size() - firstToken <= 2;
        statementStart = lineNumber || (kind == TokenKind::Operator && e == i + 1 && c == ':');
        // Makes the Open in "rs.Open" an identifier although the word is reserved.
        afterMember = kind == TokenKind::Operator && e == i + 1 && (c == '.' || c == '!');
        prevKind = kind;
        prevChar = line[e - 1];
        i = e;
    }
    return next;
}

namespace {

// Fixes the encoding at compile time, which leaves a function of just the text and the index, as a
// CharStep is called.
template<Encoding E>
std::size_t stepIn(std::string_view s, std::size_t i)
{
    return charBytesAt(E, s, i);
}

} // namespace

CharStep charStepOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Cp932:
    case Encoding::Ascii: // read as CP932: bytes past detection's prefix stay as they were
        return cp932CharBytes;
    case Encoding::Utf8: return stepIn<Encoding::Utf8>;
    case Encoding::Cp1252: return stepIn<Encoding::Cp1252>;
    case Encoding::Cp1250: return stepIn<Encoding::Cp1250>;
    case Encoding::Cp1251: return stepIn<Encoding::Cp1251>;
    case Encoding::Cp1253: return stepIn<Encoding::Cp1253>;
    case Encoding::Cp1254: return stepIn<Encoding::Cp1254>;
    case Encoding::Cp1257: return stepIn<Encoding::Cp1257>;
    case Encoding::Cp936: return stepIn<Encoding::Cp936>;
    case Encoding::Cp949: return stepIn<Encoding::Cp949>;
    case Encoding::Cp950: return stepIn<Encoding::Cp950>;
    }
    // Reached only by a value that has no case above; it is stepped through as CP932.
    return cp932CharBytes;
}

} // namespace tovrik
