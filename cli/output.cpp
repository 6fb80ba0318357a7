#include "cli/output.h"

#include "cli/lister.h"
#include "core/text/codec.h"

#include <ostream>
#include <string>

namespace tovrik {

void printMessages(const std::vector<Message> &messages, std::ostream &err)
{
    for (const Message &m : messages) {
        std::string text;
        text.reserve(m.text.size() + 1);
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
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
    field("messages", messagesJson(messages));
    field("ok", ok);
    field("path", displayPath(path));
    finish();
    return ok ? exitcode::Done : exitcode::Failed;
}

} // namespace tovrik
