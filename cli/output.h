#pragma once
// How every subcommand prints the core's messages and its JSON object.

#include "core/reporter.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// One message a line on err, its CR LF breaks as line ends.
void printMessages(const std::vector<Message> &messages, std::ostream &err);

/// [{"text", "title"}, ...]
nlohmann::json messagesJson(const std::vector<Message> &messages);

/// A value on one line; bytes that are not UTF-8 (a path can hold any) are replaced.
std::string jsonText(const nlohmann::json &value);

/// How every subcommand writes its JSON: one object on one line, its members in the order
/// given (the keys in alphabetical order, as the library prints an object). An array goes out
/// an element at a time, a megabyte at once: the library frees a large array by first
/// copying it, which out of memory would abort the program from a destructor.
class JsonLine
{
public:
    explicit JsonLine(std::ostream &out) : m_out(out) {}

    /// "name":value
    void field(std::string_view name, const nlohmann::json &value);
    /// "name":[ ... ], filled by element() up to endArray().
    void beginArray(std::string_view name);
    void element(const nlohmann::json &value);
    void endArray();
    /// Ends the object with the keys every file's subcommand gives last: "messages", "ok" and
    /// "path"; writes the line. Returns the exit status that ok stands for.
    int finish(const std::vector<Message> &messages, bool ok, const std::string &path);
    /// Ends the object and writes the line.
    void finish();

private:
    void name(std::string_view name);
    void flushIfFull();

    std::ostream &m_out;
    std::string m_text = "{";
    bool m_first = true;
    bool m_firstElement = true;
};

} // namespace tovrik
