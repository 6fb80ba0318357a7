#pragma once
// The base protocol: messages framed by a Content-Length header, over a byte stream that may
// split a message anywhere or join several in one read.

#include <optional>
#include <string>
#include <string_view>

namespace tovrik::lsp {

class MessageReader
{
public:
    struct Message
    {
        std::string body;
        bool framed = true; ///< false: the header had no usable Content-Length; body is empty
    };

    void feed(std::string_view bytes) { m_buffer.append(bytes); }
    /// The next whole message, or nothing until more bytes come.
    std::optional<Message> next();

private:
    std::string m_buffer;
};

/// body with its header, ready to write.
std::string frame(std::string_view body);

namespace error {
inline constexpr int ParseError = -32700;
inline constexpr int InvalidRequest = -32600;
inline constexpr int MethodNotFound = -32601;
inline constexpr int InvalidParams = -32602;
inline constexpr int InternalError = -32603;
inline constexpr int ServerNotInitialized = -32002;
} // namespace error

} // namespace tovrik::lsp
