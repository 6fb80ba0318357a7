/*
 * Turns messages, paths and JSON values into what the subcommands print. JSON is gathered in a
 * JsonLine, which appends to one string and passes it to the stream in large pieces, so finish()
 * has to come last: it closes the object and writes what is still held. Text for a terminal can go
 * through a TerminalSafeBuf, which judges one byte at a time and carries at most one undecided
 * byte from one write to the next.
 */
#include "cli/output.h"

#include "cli/lister.h"
#include "core/text/codec.h"

#include <ostream>
#include <sstream>
#include <string>

namespace tovrik {

void printMessages(const std::vector<Message> &messages, std::ostream &err)
{
    for (const Message &m : messages) {
        std::string text;
        text.reserve(m.text.size() + 1);
        // A lone CR ends a line too, and the LF of a CR LF is skipped so that no empty line
        // appears: "a\r\nb\rc" comes out as three lines, a, b and c.
        for (std::size_t i = 0; i < m.text.size(); ++i) {
            const char c = m.text[i];
            if (c == '\r') {
                text += '\n';
                if (i + 1 < m.text.size() && m.text[i + 1] == '\n')
                    ++i;
            } else {
                text += c;
            }
        }
        text += '\n';
        err << text;
    }
}

nlohmann::json messagesJson(const std::vector<Message> &messages)
{
    auto list = nlohmann::json::array();
    for (const Message &m : messages)
        list.push_back({{"text", m.text}, {"title", m.title}});
    return list;
}

std::string jsonText(const nlohmann::json &value)
{
    // The replace handler matters: with the default one, dump() throws on a string that is not
    // UTF-8. The indent of -1 keeps the value on one line.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string escapedBytes(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = 0;
        // Takes the shortest valid sequence that starts at i, without reading past the end; n
        // stays 0 when there is none. The bytes 61 E9 5C give a, then \xe9, then a doubled
        // backslash.
        for (std::size_t len = 1; len <= 4 && i + len <= bytes.size(); ++len) {
            if (isValidUtf8(bytes.substr(i, len))) {
                n = len;
                break;
            }
        }
        if (n == 0) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
            ++i;
        } else if (bytes[i] == '\\') {
            // Doubled, so that a backslash in the path itself cannot be taken for the start of a
            // \xNN.
            out += "\\\\";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

void addPathFields(nlohmann::json &object, const std::string &path)
{
    object["path"] = displayPath(path);
    if (!isValidUtf8(path))
        object["path_bytes"] = escapedBytes(path);
}

TerminalSafeBuf::~TerminalSafeBuf()
{
    // A byte still held has no successor now: a CR becomes "?", a lone C2 goes out as it is. The
    // target must therefore outlive this buffer.
    std::string out;
    flushPending(out);
    m_target.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void TerminalSafeBuf::flushPending(std::string &out)
{
    if (m_cr)
        out += '?';
    if (m_c2)
        out += '\xC2';
    m_cr = m_c2 = false;
}

void TerminalSafeBuf::put(char c, std::string &out)
{
    const auto b = static_cast<unsigned char>(c);
    // The held byte is settled first, then c is judged on its own, so CR CR LF gives "?", CR, LF.
    // Both flags are members because a pair may be split between two writes.
    if (m_cr) {
        m_cr = false;
        out += c == '\n' ? '\r' : '?';
    }
    if (m_c2) {
        m_c2 = false;
        // C2 with 80 to 9F is one C1 control, so the two bytes become a single "?": C2 9B is
        // replaced, while C2 A9 passes whole.
        if (b >= 0x80 && b <= 0x9F) {
            out += '?';
            return;
        }
        out += '\xC2';
    }
    if (c == '\r')
        m_cr = true;
    else if (b == 0xC2)
        m_c2 = true;
    else if ((b < 0x20 && c != '\t' && c != '\n') || b == 0x7F)
        out += '?';
    else
        out += c;
}

TerminalSafeBuf::int_type TerminalSafeBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    // No put area is ever set, so single characters arrive here; they take the same path as
    // blocks.
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
}

std::streamsize TerminalSafeBuf::xsputn(const char *s, std::streamsize n)
{
    std::string out;
    // One more than n, for a byte held since the last write.
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (std::streamsize i = 0; i < n; ++i)
        put(s[i], out);
    m_target.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Counts the characters taken, not those written: held or replaced bytes change the output's
    // length, and a result other than n would make the stream above report an error.
    return m_target ? n : 0;
}

int TerminalSafeBuf::sync()
{
    // A held CR or C2 stays held over a flush, since the next write may still complete the pair.
    return m_target.flush() ? 0 : -1;
}

std::string terminalSafe(std::string_view text)
{
    std::ostringstream out;
    {
        // The inner block ends the buffer's life before str() is read; its destructor adds the
        // held byte, so "a\r" gives "a?".
        TerminalSafeBuf safe(out);
        safe.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return std::move(out).str();
}

std::ostream &unfiltered(std::ostream &stream)
{
    if (auto *safe = dynamic_cast<TerminalSafeBuf *>(stream.rdbuf()))
        return safe->target();
    return stream;
}

void JsonLine::name(std::string_view name)
{
    if (!m_first)
        m_text += ',';
    m_first = false;
    m_text += jsonText(name);
    m_text += ':';
}

void JsonLine::flushIfFull()
{
    constexpr std::size_t kFlushAt = 1 << 20;
    // Tested after a whole value has been added, so the text can exceed the limit by that value's
    // length.
    if (m_text.size() >= kFlushAt) {
        m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        m_text.clear();
    }
}

void JsonLine::field(std::string_view key, const nlohmann::json &value)
{
    name(key);
    m_text += jsonText(value);
    flushIfFull();
}

void JsonLine::beginArray(std::string_view key)
{
    name(key);
    m_text += '[';
    // Reset for each array, or the second one in an object would begin with a comma.
    m_firstElement = true;
}

void JsonLine::element(const nlohmann::json &value)
{
    if (!m_firstElement)
        m_text += ',';
    m_firstElement = false;
    m_text += jsonText(value);
    flushIfFull();
}

void JsonLine::endArray()
{
    m_text += ']';
}

void JsonLine::finish()
{
    m_text += "}\n";
    m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
    m_text.clear();
}

int JsonLine::finish(const std::vector<Message> &messages, bool ok, const std::string &path)
{
    // These keys close the object, so a caller's own keys must sort before "messages" to keep the
    // line alphabetical.
    field("messages", messagesJson(messages));
    field("ok", ok);
    field("path", displayPath(path));
    if (!isValidUtf8(path))
        field("path_bytes", escapedBytes(path));
    finish();
    return ok ? exitcode::Done : exitcode::Failed;
}

} // namespace tovrik
