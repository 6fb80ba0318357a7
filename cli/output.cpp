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

void printJson(std::ostream &out, const nlohmann::json &object)
{
    out << jsonText(object) << '\n';
}

int finishJsonObject(std::string &text, const std::vector<Message> &messages, bool ok,
                     const std::string &path, std::ostream &out)
{
    text += ",\"messages\":" + jsonText(messagesJson(messages));
    text += std::string(",\"ok\":") + (ok ? "true" : "false");
    text += ",\"path\":" + jsonText(displayPath(path)) + "}\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return ok ? exitcode::Done : exitcode::Failed;
}

} // namespace tovrik
