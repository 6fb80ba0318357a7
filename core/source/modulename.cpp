/*
 * Walks the lines from the start until an Attribute line yields a quoted name or a line opening
 * with a listed keyword ends the search. The name returned is a view into the caller's bytes, so
 * it is valid only as long as they are.
 */
#include "core/source/modulename.h"

#include "core/text/sjistext.h"
#include "core/text/textfile.h"

namespace tovrik {

std::optional<std::string_view> moduleNameOfAttribute(std::string_view line)
{
    const std::string upper = UCase(line);
    const std::size_t key = upper.find("VB_NAME");
    // Without a dot, find gives npos, which is never below key, so only a dot ahead of VB_NAME
    // rejects the line; one inside the quotes does not.
    if (key == std::string::npos || upper.find('.') < key)
        return std::nullopt;
    const std::size_t open = line.find('"', key);
    const std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    return line.substr(open + 1, close - open - 1);
}

namespace {

// The blank after word is required, so "Subtotal = 1" does not count as Sub.
bool startsWithWord(std::string_view text, std::string_view word)
{
    return text.size() > word.size() && equalsNoCase(text.substr(0, word.size()), word) &&
           (text[word.size()] == ' ' || text[word.size()] == '\t');
}

} // namespace

std::optional<std::string_view> moduleNameOf(std::string_view bytes)
{
    // A form's object definition can run to thousands of lines before its attributes;
    // Option or code ends the search, since VB writes the module's attributes before both.
    LineReader reader(bytes);
    Line line;
    while (reader.next(line)) {
        const std::string_view text = LTrim(line.text, " \t");
        if (startsWithWord(text, "Attribute")) {
            if (const auto name = moduleNameOfAttribute(text))
                return name;
            continue;
        }
        for (const std::string_view word : {"Option", "Sub", "Function", "Property", "Private",
                                            "Public", "Friend", "Dim", "Global", "Declare"})
            if (startsWithWord(text, word))
                return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tovrik
