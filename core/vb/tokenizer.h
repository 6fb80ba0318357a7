#pragma once
// The one VB tokenizer: colour, search, the project index and the exports all read a file's
// tokens from here. It works on the file's bytes; the encoding enters only through the rule
// that says how many bytes a character takes, so a trail byte never reads as "_", "\" or "'".

#include "core/text/encoding.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrik {

enum class TokenKind : std::uint8_t {
    Whitespace,   ///< spaces and tabs
    Keyword,      ///< a reserved word of VB3-VB6
    Identifier,   ///< a name, with its type suffix, or a [bracketed] name
    Number,       ///< 12, 1.5E3, &H1F&, &O17, #1/2/2000#
    String,       ///< "...", "" inside; an unclosed one runs to the line's end
    Comment,      ///< ' or Rem to the line's end (a continued comment: the whole line)
    Preprocessor, ///< #If, #ElseIf, #Else, #End If, #Const: up to a comment
    Attribute,    ///< an Attribute line
    Operator,     ///< operators, punctuation and any other byte
    Continuation, ///< the "_" that joins the next line to this one
};

/// One token: byte offsets into the line it was read from.
struct Token
{
    std::uint32_t begin = 0;
    std::uint32_t length = 0;
    TokenKind kind = TokenKind::Operator;

    bool operator==(const Token &) const = default;
};

/// Bytes taken by the character at byte i of s. Asked only where s[i] is not ASCII: every
/// code page a VB source is written in keeps ASCII bytes that start a character single.
using CharStep = std::size_t (*)(std::string_view s, std::size_t i);

inline std::size_t cp932CharBytes(std::string_view s, std::size_t i)
{
    return charBytesAt(s, i);
}

/// The step of a file read in encoding: what the tokenizer and name folding of that file
/// take, so a Windows-1252 "ó" never swallows the byte after it.
CharStep charStepOf(Encoding encoding);

/// What a line passes to the next: the GUI keeps one per line to colour from any line on.
struct TokenState
{
    enum class Continued : std::uint8_t { No, Code, Comment, Preprocessor, Attribute };
    Continued continued = Continued::No;
    /// The file may still be in its object definition head (VERSION, Object = ..., Begin).
    bool objectHead = false;
    /// The line just read belongs to the object definition.
    bool objectLine = false;
    std::uint16_t objectDepth = 0; ///< open Begin / BeginProperty blocks

    bool operator==(const TokenState &) const = default;
};

/// The state before a file's first line; objectDefinition for forms, classes and the like.
inline TokenState initialTokenState(bool objectDefinition)
{
    TokenState s;
    s.objectHead = objectDefinition;
    return s;
}

/// Appends the tokens of one line (without its end mark) to out and returns the state for
/// the next line. The tokens cover the line exactly, in order.
TokenState tokenizeLine(std::string_view line, TokenState state, std::vector<Token> &out,
                        CharStep step = cp932CharBytes);

/// True when word is a reserved word (ASCII letters in any case).
bool isKeyword(std::string_view word);

/// Walks a text's lines with their tokens, as LineReader walks its lines.
class TokenReader
{
public:
    TokenReader(std::string_view bytes, bool objectDefinition, CharStep step = cp932CharBytes)
        : m_reader(bytes), m_after(initialTokenState(objectDefinition)), m_step(step)
    {
    }

    bool next()
    {
        if (m_held)
            m_held = false;
        else if (!m_reader.next(m_line))
            return false;
        ++m_number;
        m_before = m_after;
        m_tokens.clear();
        m_after = tokenizeLine(m_line.text, m_before, m_tokens, m_step);
        return true;
    }

    /// Passes the lines that start before offset, a line's start, without tokenizing them:
    /// the line there is read as a statement's first line (after a procedure, say).
    void passLinesBefore(std::size_t offset)
    {
        while (!m_held && m_reader.next(m_line)) {
            if (m_line.offset >= offset) {
                m_held = true;
                break;
            }
            ++m_number;
        }
        m_after = TokenState{};
    }

    const Line &line() const { return m_line; }
    /// 1-based; after passLinesBefore, the lines passed are counted too.
    std::size_t lineNumber() const { return m_number; }
    const std::vector<Token> &tokens() const { return m_tokens; }
    std::string_view text(const Token &t) const { return m_line.text.substr(t.begin, t.length); }
    const TokenState &before() const { return m_before; }
    const TokenState &after() const { return m_after; }

private:
    LineReader m_reader;
    Line m_line;
    std::size_t m_number = 0;
    std::vector<Token> m_tokens;
    TokenState m_before;
    TokenState m_after;
    CharStep m_step;
    bool m_held = false; ///< m_line is read but not yet handed out
};

} // namespace tovrik
