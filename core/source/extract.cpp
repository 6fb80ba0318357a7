#include "core/source/extract.h"

#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/project/filekinds.h"
#include "core/source/proctable.h"
#include "core/source/sectionindex.h"
#include "core/reporter.h"
#include "core/text/encoding.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <new>
#include <stdexcept>

namespace tovrik {
namespace {

/// The lines of a text one after another: no index of the whole file is ever built, so
/// memory stays the file's size whatever its shape.
class Lines
{
public:
    explicit Lines(std::string_view bytes) : m_reader(bytes) {}

    bool next(std::string_view &text)
    {
        Line line;
        if (!m_reader.next(line))
            return false;
        text = line.text;
        return true;
    }

private:
    LineReader m_reader;
};

std::string_view firstWord(std::string_view s)
{
    const auto sp = s.find(' ');
    return sp == std::string_view::npos ? s : s.substr(0, sp);
}

bool startsWithEnd(std::string_view line)
{
    return UCase(Left(line, 3)) == "END";
}

/// The text of the whole lines in bytes[begin, end) with CR LF ends, and its counts.
SourceText joinRange(std::string_view bytes, std::size_t begin, std::size_t end)
{
    SourceText out;
    out.status = SourceStatus::Ok;
    const std::string_view range = bytes.substr(begin, end - begin);
    // About the range's size; other line ends become CR LF.
    out.text.reserve(range.size() + 2);
    out.lines = 0;
    // Lines that end in CR LF already are copied as they stand, a run of them at a time.
    std::size_t copied = 0;
    LineReader reader(range);
    for (Line line; reader.next(line);) {
        ++out.lines;
        const std::string_view text = line.text;
        // Counted as the trimmed line would be: its first byte that is not a space.
        std::size_t first = 0;
        while (first < text.size() && text[first] == ' ')
            ++first;
        if (first < text.size()) {
            ++out.lineCount;
            if (text[first] == '\'')
                ++out.commentCount;
        }
        if (line.endLength != 2) {
            const std::size_t stop = line.offset + text.size();
            out.text.append(range.substr(copied, stop - copied));
            out.text.append("\r\n");
            copied = stop + static_cast<std::size_t>(line.endLength);
        }
    }
    out.text.append(range.substr(copied));
    return out;
}

/// s from 1-based character pos on, characters stepped as encoding steps them.
std::string_view midIn(Encoding encoding, std::string_view s, std::size_t pos)
{
    return s.substr(byteIndexOf(encoding, s, pos));
}

/// Lines are found by their ASCII words, but a trail byte of a double-byte page may be one of
/// their letters: positions in them are counted in the file's own characters.
SourceText objectSummary(std::string_view bytes)
{
    const Encoding encoding = detectEncoding(bytes);
    SourceText out;
    out.status = SourceStatus::Ok;
    std::string summary;
    std::int32_t objects = 0;
    std::string_view current;
    // Where the last control's "(Index)" goes while its properties are read: the elements
    // of a control array are told apart by it.
    std::size_t indexAt = std::string::npos;
    Lines lines(bytes);
    while (!startsWithEnd(current) && lines.next(current)) {
        const std::string upper = UCase(Trim(current));
        const std::string_view word = firstWord(upper);
        if (word == "BEGINPROPERTY") {
            // A property block of a control (a font, a picture): not an object.
            int depth = 1;
            for (std::string_view inside; depth > 0 && lines.next(inside);) {
                const std::string inner = UCase(Trim(inside));
                const std::string_view w = firstWord(inner);
                if (w == "BEGINPROPERTY")
                    ++depth;
                else if (w == "ENDPROPERTY")
                    --depth;
            }
            current = {};
            continue;
        }
        if (indexAt != std::string::npos && startsWith(upper, "INDEX") &&
            startsWith(Trim(std::string_view(upper).substr(5)), "=")) {
            const std::string_view value =
                Trim(midIn(encoding, current, InStr(encoding, current, "=") + 1));
            summary.insert(indexAt, "(" + std::string(value) + ")");
            indexAt = std::string::npos;
            continue;
        }
        if (word != "BEGIN")
            continue;

        const std::size_t pos = InStr(encoding, UCase(current), "BEGIN");
        ++objects;
        std::string object(pos - 1, ' ');
        object += Trim(midIn(encoding, current, pos + 5));
        summary += object.empty() ? std::string("Class") : object;
        indexAt = object.empty() ? std::string::npos : summary.size();
        // Only a bare BEGIN (a class module) has its properties looked at.
        while (!startsWithEnd(current) && Left(UCase(Trim(current)), 6) != "BEGIN " &&
               lines.next(current)) {
            const std::string_view t = Trim(current);
            const std::size_t eq = InStr(encoding, current, "=");
            if (startsWith(t, "Index ")) {
                summary += "(";
                summary += Trim(midIn(encoding, current, eq + 2));
                summary += ")";
            } else if (startsWith(t, "MultiUse ")) {
                const bool multiUse = leadingNumber(midIn(encoding, current, eq + 1)) == -1.0;
                summary += multiUse ? " : MultiUse" : " : Not MultiUse";
            }
        }
        summary += "\r\n";
    }
    out.text = std::move(summary);
    out.lineCount = objects;
    return out;
}

/// The text of a section found in bytes, up to end.
SourceText textOf(const Section &section, std::string_view bytes, std::size_t end)
{
    if (section.kind == SectionKind::ObjectDefinition)
        return objectSummary(bytes.substr(section.begin)); // a summary, not the lines
    return joinRange(bytes, section.begin, end);
}

SourceText sectionOf(std::string_view name, std::string_view bytes, const std::string &path)
{
    const std::string_view wanted = Trim(name);
    SourceText result;
    if (wanted == kObjectDefinitionName) {
        // Asked for by name, any file has one: its summary may just be empty.
        result = objectSummary(bytes);
    } else {
        const bool objectDefinition = hasObjectDefinition(fileKindOf(FileExtensionOf(path)));
        const auto section = findSection(bytes, objectDefinition, wanted);
        if (!section)
            return {};
        result = textOf(*section, bytes, section->end);
    }
    return result;
}

SourceText readFailure(int error, const std::string &path, Reporter &reporter)
{
    SourceText failed;
    if (error == err::UserInterrupt) {
        failed.status = SourceStatus::Cancelled; // asked for: nothing to tell
        return failed;
    }
    reportReaderError(reporter, error, path);
    failed.status = SourceStatus::ReadFailed;
    failed.error = error;
    return failed;
}

/// The bytes of a file that may still be part of the section a finder looks for: a window
/// that moves along as the file is read.
class HeldBytes
{
public:
    void take(const Line &line, const SectionFinder &finder)
    {
        const std::size_t length = line.text.size() + static_cast<std::size_t>(line.endLength);
        if (line.offset == end())
            m_bytes.append(line.text.data(), length);
        const std::size_t from = finder.keepFrom();
        if (from >= end()) {
            m_bytes.clear();
            m_from = from;
        } else if (from > m_from) {
            m_bytes.erase(0, from - m_from);
            m_from = from;
        }
    }
    std::string_view bytes() const { return m_bytes; }
    std::size_t from() const { return m_from; }

private:
    std::size_t end() const { return m_from + m_bytes.size(); }
    std::string m_bytes;
    std::size_t m_from = 0;
};

/// The declarations or a procedure, read a piece at a time and no further than the
/// section's end; only the bytes that may be part of it are held.
SourceText extractStreamed(std::string_view wanted, const std::string &path, Reporter &reporter,
                           ReadProgress *progress, std::size_t occurrence)
{
    const bool objectDefinition = hasObjectDefinition(fileKindOf(FileExtensionOf(path)));
    SectionFinder finder(objectDefinition, wanted, occurrence);
    HeldBytes held;
    std::size_t offset = 0; ///< of the piece at hand in the file
    // The numbers of the lines held, so the section's first one can be told at the end.
    std::deque<std::pair<std::size_t, std::int32_t>> numbers;
    std::int32_t lineNumber = 0;
    ChunkedRead how;
    how.progress = progress;
    const int error = readInChunksWhile(path, [&](std::string_view piece) {
        LineReader reader(piece);
        bool more = true;
        for (Line line; more && reader.next(line);) {
            line.offset += offset;
            more = finder.take(line);
            held.take(line, finder);
            // Only lines still held may begin the section, which keeps this as small.
            ++lineNumber;
            if (line.offset >= held.from() && line.offset < held.from() + held.bytes().size())
                numbers.emplace_back(line.offset, lineNumber);
            while (!numbers.empty() && numbers.front().first < held.from())
                numbers.pop_front();
        }
        offset += piece.size();
        return more;
    }, how);
    if (error != err::None)
        return readFailure(error, path, reporter);
    const auto section = finder.finish(offset);
    SourceText result;
    if (section) {
        result = joinRange(held.bytes(), section->begin - held.from(), section->end - held.from());
        const auto at = std::find_if(numbers.begin(), numbers.end(),
                                     [&](const auto &n) { return n.first == section->begin; });
        if (at != numbers.end())
            result.firstLine = at->second;
    }
    return result;
}

SourceText extract(std::string_view name, const std::string &path, Reporter &reporter,
                   ReadProgress *progress, std::size_t occurrence)
{
    const std::string_view wanted = Trim(name);
    if (wanted != kObjectDefinitionName)
        return extractStreamed(wanted, path, reporter, progress, occurrence);
    // A summary, not the lines: bound by what it shows, so the whole file is read.
    const FileBytes file = readWholeFile(path, progress);
    if (!file.ok())
        return readFailure(file.error, path, reporter);
    return sectionOf(name, file.bytes, path);
}

/// Runs an extraction; a section that cannot be held in memory is told like any failure to
/// read, with the section named, never an abort.
template<typename Extraction>
SourceText guarded(const std::string &path, std::string_view name, Reporter &reporter,
                   const Extraction &extraction)
{
    BusyScope busy(reporter);
    try {
        return extraction();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    reporter.showMessage({sectionErrorText(err::OutOfMemory, path, name), kAppTitle,
                          MessageIcon::None});
    SourceText failed;
    failed.status = SourceStatus::ReadFailed;
    failed.error = err::OutOfMemory;
    return failed;
}

} // namespace

std::string sectionErrorText(int error, const std::string &path, std::string_view name)
{
    std::string said = readerErrorText(error, path);
    said += "\r\n";
    appendCp932AsUtf8(said, Trim(name));
    return said;
}

SourceText GetProcSource(std::string_view name, const std::string &path, Reporter &reporter,
                         ReadProgress *progress, std::size_t occurrence)
{
    return guarded(path, name, reporter,
                   [&] { return extract(name, path, reporter, progress, occurrence); });
}

SourceText GetProcSourceFrom(std::string_view name, std::string_view bytes,
                             const std::string &path, Reporter &reporter)
{
    return guarded(path, name, reporter, [&] { return sectionOf(name, bytes, path); });
}

SourceText GetSectionSource(const SectionIndex &index, std::size_t i, const std::string &path,
                            Reporter &reporter, bool whole)
{
    return guarded(path, index.name(i), reporter, [&] {
        const Section &s = index[i];
        SourceText text = textOf(s, index.bytes(), index.endOf(i, whole));
        if (s.kind != SectionKind::ObjectDefinition)
            text.firstLine = index.firstLine(i);
        return text;
    });
}

} // namespace tovrik
