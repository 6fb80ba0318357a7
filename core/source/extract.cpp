#include "core/source/extract.h"
#include "core/project/filekinds.h"

#include "core/text/errors.h"
#include "core/source/procprefix.h"
#include "core/reporter.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include <cstdlib>
#include <vector>

namespace tovrik {
namespace {

using Lines = std::vector<Line>;

std::string_view firstWord(std::string_view s)
{
    const auto sp = s.find(' ');
    return sp == std::string_view::npos ? s : s.substr(0, sp);
}

bool startsWithEnd(std::string_view line)
{
    return UCase(Left(line, 3)) == "END";
}

/// BASIC's Val for the MultiUse test: a decimal number after leading blanks, 0 if none.
double leadingNumber(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    const std::string rest(s.substr(i));
    return std::strtod(rest.c_str(), nullptr);
}

/// The text of lines [from, to) with CR LF ends and its counts.
SourceText joinLines(const Lines &lines, std::size_t from, std::size_t to)
{
    SourceText out;
    out.status = SourceStatus::Ok;
    std::size_t bytes = 0;
    for (std::size_t k = from; k < to; ++k)
        bytes += lines[k].text.size() + 2;
    if (bytes > kTextLimit) {
        out.status = SourceStatus::TooLarge;
        return out;
    }
    out.text.reserve(bytes);
    for (std::size_t k = from; k < to; ++k) {
        const std::string_view trimmed = Trim(lines[k].text);
        if (!trimmed.empty()) {
            ++out.lineCount;
            if (trimmed.front() == '\'')
                ++out.commentCount;
        }
        out.text.append(lines[k].text);
        out.text.append("\r\n");
    }
    return out;
}

SourceText objectSummary(const Lines &lines)
{
    SourceText out;
    out.status = SourceStatus::Ok;
    std::string summary;
    std::int32_t objects = 0;
    std::string_view current;
    std::size_t i = 0;
    const std::size_t n = lines.size();
    while (i < n && !startsWithEnd(current)) {
        current = lines[i++].text;
        const std::string upper = UCase(Trim(current));
        const std::string_view word = firstWord(upper);
        if (word == "BEGINPROPERTY") {
            // A property block of a control (a font, a picture): not an object.
            int depth = 1;
            while (i < n && depth > 0) {
                const std::string inner = UCase(Trim(lines[i++].text));
                const std::string_view w = firstWord(inner);
                if (w == "BEGINPROPERTY")
                    ++depth;
                else if (w == "ENDPROPERTY")
                    --depth;
            }
            current = {};
            continue;
        }
        if (word != "BEGIN")
            continue;

        const std::size_t pos = InStr(UCase(current), "BEGIN");
        ++objects;
        std::string object(pos - 1, ' ');
        object += Trim(Mid(current, pos + 5));
        summary += object.empty() ? std::string("Class") : object;
        // Only a bare BEGIN (a class module) has its properties looked at.
        while (!startsWithEnd(current) && Left(UCase(Trim(current)), 6) != "BEGIN " && i < n) {
            current = lines[i++].text;
            const std::string_view t = Trim(current);
            const std::size_t eq = InStr(current, "=");
            if (startsWith(t, "Index ")) {
                summary += "(";
                summary += Trim(Mid(current, eq + 2));
                summary += ")";
            } else if (startsWith(t, "MultiUse ")) {
                summary += leadingNumber(Mid(current, eq + 1)) == -1.0 ? " : MultiUse"
                                                                       : " : Not MultiUse";
            }
        }
        summary += "\r\n";
    }
    if (summary.size() > kTextLimit) {
        out.status = SourceStatus::TooLarge;
        return out;
    }
    out.text = std::move(summary);
    out.lineCount = objects;
    return out;
}

bool endsDeclarations(std::string_view line)
{
    if (headerName(line))
        return true;
    std::string code = codePart(line);
    TabsToSpaces(code);
    const std::string spaced = " " + std::string(Trim(code));
    const bool names = findAtCharStart(spaced, " Sub ") != std::string::npos
                       || findAtCharStart(spaced, " Function ") != std::string::npos;
    return names && !containsWord(code, "Declare");
}

SourceText declarations(const Lines &lines, const std::string &path)
{
    std::size_t start = 0;
    if (hasObjectDefinition(fileKindOf(FileExtensionOf(path)))) {
        start = lines.size();
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (UCase(RTrim(lines[k].text)) == "END") {
                start = k + 1;
                break;
            }
        }
    }
    std::size_t end = start;
    while (end < lines.size() && !endsDeclarations(lines[end].text))
        ++end;
    // The comment lines right above the first procedure belong to that procedure.
    if (end < lines.size()) {
        while (end > start && startsWith(lines[end - 1].text, "'"))
            --end;
    }
    return joinLines(lines, start, end);
}

SourceText procedure(const Lines &lines, std::string_view name)
{
    std::size_t header = 0;
    for (; header < lines.size(); ++header) {
        const auto found = headerName(lines[header].text);
        if (found && *found == name)
            break;
    }
    if (header == lines.size())
        return {};

    std::size_t first = header;
    while (first > 0 && startsWith(lines[first - 1].text, "'"))
        --first;

    std::size_t last = header;
    if (!endsWithProcedureEnd(lines[header].text)) {
        last = lines.size() - 1;
        for (std::size_t k = header + 1; k < lines.size(); ++k) {
            if (isProcedureEnd(lines[k].text)) {
                last = k;
                break;
            }
        }
    }
    return joinLines(lines, first, last + 1);
}

} // namespace

SourceText GetProcSource(std::string_view name, const std::string &path, Reporter &reporter)
{
    BusyScope busy(reporter);
    const FileBytes file = readWholeFile(path);
    if (!file.ok()) {
        reporter.showMessage({readerErrorText(file.error), kAppTitle, MessageIcon::None});
        SourceText failed;
        failed.status = SourceStatus::ReadFailed;
        failed.error = file.error;
        return failed;
    }
    const Lines lines = splitLines(file.bytes);
    const std::string_view wanted = Trim(name);

    SourceText result;
    if (!wanted.empty() && wanted.front() == '[')
        result = objectSummary(lines);
    else if (!wanted.empty() && wanted.front() == '<')
        result = declarations(lines, path);
    else
        result = procedure(lines, wanted);

    if (result.status == SourceStatus::TooLarge) {
        result.error = err::StringTooLong;
        reporter.showMessage({readerErrorText(err::StringTooLong), kAppTitle, MessageIcon::None});
    }
    return result;
}

} // namespace tovrik
