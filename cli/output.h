#pragma once
// How every subcommand prints the core's messages and its JSON object.

#include "core/reporter.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace tovrik {

/// One message a line on err, its CR LF breaks as line ends.
void printMessages(const std::vector<Message> &messages, std::ostream &err);

/// [{"text", "title"}, ...]
nlohmann::json messagesJson(const std::vector<Message> &messages);

/// The object on one line; bytes that are not UTF-8 (a path can hold any) are replaced.
void printJson(std::ostream &out, const nlohmann::json &object);

/// A value as printJson writes it, without the line end.
std::string jsonText(const nlohmann::json &value);

/// Ends an object written by hand with the keys every subcommand gives last (in the
/// library's key order): "messages", "ok" and "path". Writes text to out; returns the exit
/// status that ok stands for.
int finishJsonObject(std::string &text, const std::vector<Message> &messages, bool ok,
                     const std::string &path, std::ostream &out);

} // namespace tovrik
