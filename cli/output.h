#pragma once
// How every subcommand prints the core's messages and its JSON object.

#include "core/reporter.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <streambuf>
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

/// The bytes of a path that is not UTF-8, so that a JSON reader can get them back: UTF-8
/// sequences as they are, "\\" for a backslash, \xNN for every other byte.
std::string escapedBytes(std::string_view bytes);

/// "path" as shown and, when the path is no UTF-8, "path_bytes" (escapedBytes) beside it.
void addPathFields(nlohmann::json &object, const std::string &path);

/// Passes what is written on to target with the control characters that could drive a
/// terminal (C0 but tab and line end, a CR not before LF, DEL, C1) shown as "?", as ls does
/// on a terminal. Other bytes pass unchanged and at once, so raw writes to target keep
/// their order.
class TerminalSafeBuf : public std::streambuf
{
public:
    explicit TerminalSafeBuf(std::ostream &target) : m_target(target) {}
    ~TerminalSafeBuf() override;
    std::ostream &target() const { return m_target; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *s, std::streamsize n) override;
    int sync() override;

private:
    void put(char c, std::string &out);
    void flushPending(std::string &out);

    std::ostream &m_target;
    bool m_cr = false;  ///< a CR waits for what follows
    bool m_c2 = false;  ///< a lead byte 0xC2 waits: C1 controls are C2 80 to C2 9F
};

/// text as a TerminalSafeBuf passes it on.
std::string terminalSafe(std::string_view text);

/// The stream under a TerminalSafeBuf, for the one writer whose control characters are meant
/// (the progress line); the stream itself else.
std::ostream &unfiltered(std::ostream &stream);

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
