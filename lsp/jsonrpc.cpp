/*
 * Cuts a growing byte buffer into message bodies and puts the header on outgoing ones. next takes
 * bytes off the front only once a header and the body it announces are there, so the caller feeds
 * bytes and then calls it until it returns nothing.
 */
#include "lsp/jsonrpc.h"

#include "core/text/sjistext.h"

#include <charconv>

namespace tovrik::lsp {

std::optional<MessageReader::Message> MessageReader::next()
{
    const std::size_t headerEnd = m_buffer.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return std::nullopt;
    std::optional<std::size_t> length;
    std::string_view header(m_buffer.data(), headerEnd);
    while (!header.empty()) {
        const std::size_t eol = header.find("\r\n");
        const std::string_view field = header.substr(0, eol);
        header = eol == std::string_view::npos ? std::string_view() : header.substr(eol + 2);
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos ||
            !equalsNoCase(field.substr(0, colon), "Content-Length"))
            continue;
        const std::string_view value = Trim(field.substr(colon + 1), " \t");
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // Only a value that is a number to its last character counts: "12x", or one too large for
        // size_t, leaves length as it was.
        if (ec == std::errc() && end == value.data() + value.size() && !value.empty())
            length = n;
    }
    const std::size_t bodyStart = headerEnd + 4;
    if (!length) {
        // Nothing says where the body ends: drop the header, so the stream can recover.
        m_buffer.erase(0, bodyStart);
        return Message{{}, false};
    }
    // Nothing is erased yet: the next call finds the same header again with more bytes behind it.
    if (m_buffer.size() - bodyStart < *length)
        return std::nullopt;
    Message message{m_buffer.substr(bodyStart, *length), true};
    m_buffer.erase(0, bodyStart + *length);
    return message;
}

std::string frame(std::string_view body)
{
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

} // namespace tovrik::lsp
