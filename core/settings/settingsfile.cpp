#include "core/settings/settingsfile.h"

#include "core/files/safefile.h"
#include "core/text/errors.h"
#include "core/reporter.h"
#include "core/settings/optionrules.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"
#include "core/windowutil.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace tovrik {

namespace {

constexpr int kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr int kInt16Max = std::numeric_limits<std::int16_t>::max();
constexpr double kDefaultSamplePoints = 9.0;
constexpr double kLargestSamplePoints = 400.0;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

/// The ten keys in the order they are read and written, each with its default.
struct OptionKey
{
    const char *name;
    int defaultValue;
    bool OptionSettings::*flag;
    std::int16_t OptionSettings::*number;
};

constexpr std::array<OptionKey, 10> kOptionKeys{{
    {"Header", 1, &OptionSettings::Header, nullptr},
    {"Paramator", 1, &OptionSettings::Paramator, nullptr},
    {"ProcSort", 1, &OptionSettings::ProcSort, nullptr},
    {"ListNo", 1, &OptionSettings::ListNo, nullptr},
    {"ProcPage", 1, &OptionSettings::ProcPage, nullptr},
    {"OutputDev", 1, &OptionSettings::OutputDev, nullptr},
    {"TMargin", 0, nullptr, &OptionSettings::TMargin},
    {"LMargin", 0, nullptr, &OptionSettings::LMargin},
    {"UseFontName", 0, nullptr, &OptionSettings::UseFontName},
    {"UseFontSize", 9, nullptr, &OptionSettings::UseFontSize},
}};

/// Our own key beside the ten: the family UseFontName stood for when it was saved, so that
/// fonts installed or removed since (which shift every index) do not change the choice.
/// Other readers of the file pass it over.
constexpr const char *kFontFamilyKey = "UseFontFamily";

std::int16_t clipToInt16(long long n)
{
    return static_cast<std::int16_t>(std::clamp<long long>(n, kInt16Min, kInt16Max));
}

/// Index of the first byte after leading spaces and tabs.
std::size_t blanksAtStart(std::string_view s)
{
    return s.size() - LTrim(s, kBlanks).size();
}

// ---- The file -------------------------------------------------------------------------

/// The settings file as it is now. One that does not exist yet (nor its folder) is no
/// failure: saving creates both.
struct OldFile
{
    int error = 0;
    bool exists = false;
    bool tooLarge = false; ///< past kLargestSettingsFile: neither read nor rewritten
    std::string bytes;
};

OldFile readOldFile(const std::string &path)
{
    OldFile old;
    // One byte past the largest tells a file too large without reading the rest of it.
    const FileBytes file = readFileHead(path, kLargestSettingsFile + 1);
    if (file.missing)
        return old;
    old.error = file.error;
    if (file.ok()) {
        old.exists = true;
        old.tooLarge = !settingsFileSmallEnough(file.bytes.size());
        if (!old.tooLarge)
            old.bytes.assign(file.bytes);
    }
    return old;
}

/// Creates the missing folders of a path, private to the user as configuration folders are.
int makeFolders(const std::filesystem::path &folder)
{
    std::filesystem::path p;
    for (const auto &part : folder) {
        p /= part;
        if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST)
            return errorFromErrno(errno);
    }
    return err::None;
}

/// A settings path that is a symbolic link is written through to its target, so the link
/// (often kept by a dot-file manager) survives the rename.
std::string writeTarget(const std::string &path)
{
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
        return path;
    const auto real = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : real.string();
}

using KeyFlags = std::array<bool, kOptionKeys.size()>;

KeyFlags optionKeysPresent(std::string_view text);

/// Puts text in place of the settings file old was read from (at target), unless it is
/// the same.
int replaceProfile(const std::string &target, const OldFile &old, const std::string &text)
{
    if (old.exists && text == old.bytes)
        return err::None;

    // The rename would replace a file the user made read-only; refuse as a direct write would.
    if (old.exists && ::access(target.c_str(), W_OK) != 0)
        return errorFromErrno(errno);
    if (const int e = makeFolders(std::filesystem::path(target).parent_path()))
        return e;
    // Written beside and renamed over, keeping the file's permissions.
    return replaceFileWith(target, text);
}

/// Writes the keys this save changed, and those the file lacks, into the file as it is now:
/// another running copy may have saved other keys since this one read it.
int writeSettingsFile(const std::string &path,
                      const std::array<std::string, kOptionKeys.size()> &values,
                      const KeyFlags &changed, std::string_view fontFamily, bool &tooLarge)
{
    const std::string target = writeTarget(path);
    // An existing file that cannot be read is left alone: rewriting it would lose whatever
    // else it holds.
    const OldFile old = readOldFile(target);
    tooLarge = old.tooLarge;
    if (tooLarge)
        return err::OutOfMemory;
    if (old.error != 0)
        return old.error;

    std::string text = old.bytes;
    const KeyFlags present = optionKeysPresent(text);
    bool fontWritten = false;
    for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
        if (!changed[i] && present[i])
            continue;
        text = writeProfileString(text, kOptionSection, kOptionKeys[i].name, values[i]);
        fontWritten = fontWritten || kOptionKeys[i].number == &OptionSettings::UseFontName;
    }
    // The family goes with the index it names, never alone: it would outweigh the index
    // another copy saved.
    if (fontWritten)
        text = writeProfileString(text, kOptionSection, kFontFamilyKey, fontFamily);
    return replaceProfile(target, old, text);
}

// ---- The profile: one model of the text, for reading and for writing ------------------

/// One line of a profile text as the reader sees it. A header may take more than one line.
struct ProfileLine
{
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    std::size_t begin = 0;     ///< first byte of the line
    std::size_t end = 0;       ///< end of its text, before the line break
    std::size_t breakEnd = 0;  ///< after the line break
    std::size_t nameBegin = 0; ///< key lines: where the key name starts
    std::string_view name;     ///< section or key name, without surrounding blanks
    std::string_view value;    ///< key lines: the value, without surrounding blanks
    bool unreachable = false;  ///< a header without its "]": no name reaches its keys
    bool openAtEnd = false;    ///< a "[" with only blanks after it, to the end of the text
};

/// The lines of a text without NUL bytes: at CR LF, LF or a lone CR, past a byte order mark.
/// Profile rules: a line whose first non-blank is ";" or "#" is a comment; "[name]" starts
/// a section, whatever follows the "]"; "key=value" with a key is an entry; anything else
/// is passed over.
std::vector<ProfileLine> profileLines(std::string_view text)
{
    const std::size_t start = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    const std::vector<Line> physical = splitLines(text.substr(start));
    std::vector<ProfileLine> lines;
    lines.reserve(physical.size());
    for (std::size_t i = 0; i < physical.size(); ++i) {
        ProfileLine line;
        line.begin = start + physical[i].offset;
        line.end = line.begin + physical[i].text.size();
        line.breakEnd = line.end + static_cast<std::size_t>(physical[i].endLength);
        const std::string_view s = LTrim(physical[i].text, kBlanks);
        if (s.empty() || s[0] == ';' || s[0] == '#') {
            lines.push_back(line);
            continue;
        }
        if (s[0] == '[') {
            line.kind = ProfileLine::Kind::Section;
            std::string_view rest = LTrim(s.substr(1), kBlanks);
            // After a "[" with nothing behind it, the reader looks for the name on the next
            // line that is not blank, and the header takes that line with it.
            while (rest.empty() && i + 1 < physical.size()) {
                const Line &next = physical[++i];
                rest = LTrim(next.text, kBlanks);
                line.end = start + next.offset + next.text.size();
                line.breakEnd = line.end + static_cast<std::size_t>(next.endLength);
            }
            line.openAtEnd = rest.empty();
            // Without its "]" the header leaves the section, and the keys below go into one
            // that no name can reach; they are not ours to write.
            const std::size_t close = rest.find(']');
            line.unreachable = close == std::string_view::npos;
            if (!line.unreachable)
                line.name = RTrim(rest.substr(0, close), kBlanks);
            lines.push_back(line);
            continue;
        }
        const std::size_t eq = s.find('=');
        if (eq != std::string_view::npos && eq != 0) {
            line.kind = ProfileLine::Kind::Key;
            line.nameBegin = line.end - s.size();
            line.name = RTrim(s.substr(0, eq), kBlanks);
            line.value = Trim(s.substr(eq + 1), kBlanks);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string_view firstLineBreak(std::string_view text)
{
    const std::size_t p = text.find_first_of("\r\n");
    if (p == std::string_view::npos)
        return "\n";
    if (text[p] == '\r')
        return text.substr(p + 1, 1) == "\n" ? "\r\n" : "\r";
    return "\n";
}

// ---- Reading the ten keys ---------------------------------------------------------------

/// Windows drops one pair of quotes around a profile value when it reads it.
std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

/// The values of the ten keys and of UseFontFamily in the Option section, as views into the
/// text; a key the section lacks has none.
struct OptionValues
{
    std::array<std::optional<std::string_view>, kOptionKeys.size()> keys;
    std::optional<std::string_view> family;
};

OptionValues optionValues(std::string_view text)
{
    // The first value of each key wins, as on Windows; repeated sections read as one.
    OptionValues found;
    for (const ProfileEntry &e : readProfile(text)) {
        if (!equalsNoCase(e.section, kOptionSection))
            continue;
        for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
            if (!found.keys[i] && equalsNoCase(e.key, kOptionKeys[i].name))
                found.keys[i] = e.value;
        }
        if (!found.family && equalsNoCase(e.key, kFontFamilyKey))
            found.family = e.value;
    }
    return found;
}

KeyFlags optionKeysPresent(std::string_view text)
{
    const OptionValues found = optionValues(text);
    KeyFlags present{};
    for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
        present[i] = found.keys[i].has_value();
        // A family alone chooses the font as well as an index would.
        if (kOptionKeys[i].number == &OptionSettings::UseFontName)
            present[i] = present[i] || found.family.has_value();
    }
    return present;
}

OptionSettings optionsFromProfile(std::string_view text, std::int16_t fontDefault,
                                  const std::vector<std::string> &fontNames)
{
    OptionSettings options;
    options.UseFontName = fontDefault;
    const OptionValues found = optionValues(text);
    const auto &values = found.keys;
    const auto &family = found.family;
    for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
        const OptionKey &key = kOptionKeys[i];
        const int fallback =
            key.number == &OptionSettings::UseFontName ? fontDefault : key.defaultValue;
        const std::int16_t n =
            values[i] ? profileInt(unquoted(*values[i]), fallback) : clipToInt16(fallback);
        if (key.flag)
            options.*key.flag = (n * -1) != 0;
        else
            options.*key.number = n;
    }
    if (family) {
        const std::string_view name = unquoted(*family);
        const auto hit = std::find(fontNames.begin(), fontNames.end(), name);
        if (!name.empty() && hit != fontNames.end())
            options.UseFontName = fontIndexWithin(hit - fontNames.begin(), fontNames.size());
    }
    return options;
}

} // namespace

std::string defaultSettingsPath()
{
    namespace fs = std::filesystem;
    // Relative values are to be ignored, as the XDG base directory rules say.
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return (fs::path(xdg) / kSettingsFileName).string();

    std::string home;
    if (const char *h = std::getenv("HOME"))
        home = h;
    if (home.empty()) {
        std::vector<char> buffer(16384);
        struct passwd pw = {};
        struct passwd *found = nullptr;
        if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty())
        return {};
    return (fs::path(home) / ".config" / kSettingsFileName).string();
}

OptionSettings LoadSettings(const std::string &path, const std::vector<std::string> &fontNames,
                            const PrinterMetrics &page, Reporter &reporter,
                            std::int16_t defaultFontIndex)
{
    OptionSettings options;
    options.UseFontName = defaultFontIndex;
    if (!path.empty()) {
        try {
            const OldFile file = readOldFile(path);
            if (file.tooLarge)
                reporter.showMessage(
                    {settingsTooLargeText(path, false), kAppTitle, MessageIcon::None});
            else if (file.exists)
                options = optionsFromProfile(file.bytes, defaultFontIndex, fontNames);
        } catch (const std::bad_alloc &) {
            // As unreadable: the defaults, without a message.
            options = OptionSettings{};
            options.UseFontName = defaultFontIndex;
        }
    }
    options.UseFontName = fontIndexWithin(options.UseFontName, fontNames.size());
    fitMarginsToPage(options, page, path, reporter);
    return options;
}

int SaveSettings(const std::string &path, const std::vector<std::string> &fontNames,
                 const OptionTexts &texts, OptionSettings &options, Reporter &reporter)
{
    const std::string tMargin = singleLineValue(texts.TMargin);
    const std::string lMargin = singleLineValue(texts.LMargin);
    const std::string fontSize(Trim(singleLineValue(texts.UseFontSize)));

    OptionSettings &o = options;
    const OptionSettings before = o;
    o.Header = texts.Header;
    o.Paramator = texts.Paramator;
    o.ProcSort = texts.ProcSort;
    o.ListNo = texts.ListNo;
    o.ProcPage = texts.ProcPage;
    o.OutputDev = texts.OutputDev;
    o.TMargin = typedOptionNumber(tMargin);
    o.LMargin = typedOptionNumber(lMargin);
    o.UseFontName = fontIndexWithin(texts.UseFontName, fontNames.size());
    o.UseFontSize = typedOptionNumber(fontSize);

    if (path.empty())
        return err::None;

    auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    const std::array<std::string, kOptionKeys.size()> values{
        flag(o.Header), flag(o.Paramator), flag(o.ProcSort),
        flag(o.ListNo), flag(o.ProcPage),  flag(o.OutputDev),
        tMargin,        lMargin,           std::to_string(o.UseFontName),
        fontSize,
    };
    KeyFlags changed{};
    for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
        const OptionKey &key = kOptionKeys[i];
        changed[i] =
            key.flag ? before.*key.flag != o.*key.flag : before.*key.number != o.*key.number;
    }
    int error = err::None;
    bool tooLarge = false;
    try {
        const std::string family =
            fontNames.empty() ? std::string() : singleLineValue(fontNames[o.UseFontName]);
        error = writeSettingsFile(path, values, changed, family, tooLarge);
    } catch (const std::bad_alloc &) {
        error = err::OutOfMemory; // the old file is left as it was
    }
    if (tooLarge)
        reporter.showMessage({settingsTooLargeText(path, true), kAppTitle, MessageIcon::None});
    else if (error != err::None)
        reporter.showMessage({genericErrorText(error), kAppTitle, MessageIcon::None});
    return error;
}

std::int16_t roundHalfEvenToInt16(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kInt16Max)
        return kInt16Max;
    if (value <= kInt16Min)
        return kInt16Min;
    double r = std::floor(value);
    const double fraction = value - r;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return clipToInt16(static_cast<long long>(r));
}

std::int16_t profileInt(std::string_view value, int defaultValue)
{
    std::size_t i = blanksAtStart(value);
    if (i == value.size())
        return clipToInt16(defaultValue);
    bool negative = false;
    if (value[i] == '-' || value[i] == '+')
        negative = value[i++] == '-';
    long long n = 0;
    for (; i < value.size() && isAsciiDigit(value[i]); ++i)
        n = std::min<long long>(n * 10 + (value[i] - '0'), kInt16Max + 1LL);
    return clipToInt16(negative ? -n : n);
}

std::string formatMargin(int millimetres)
{
    return std::to_string(millimetres);
}

double samplePointSize(std::string_view sizeText)
{
    const double n = leadingNumber(sizeText);
    if (roundHalfEvenToInt16(n) == 0 || !(n > 0.0))
        return kDefaultSamplePoints;
    return std::min(std::max(n, 1.0), kLargestSamplePoints);
}

namespace {

std::string withNewSection(std::string_view text, const std::vector<ProfileLine> &lines,
                           std::string_view section, std::string_view entry,
                           std::string_view before)
{
    const std::string_view lineBreak = firstLineBreak(text);
    std::string out(text);
    if (!lines.empty()) {
        const ProfileLine &last = lines.back();
        if (last.breakEnd == last.end)
            out += lineBreak;
        if (!Trim(text.substr(last.begin, last.end - last.begin), kBlanks).empty())
            out += lineBreak; // a blank line between sections
    }
    if (!before.empty()) {
        out += before;
        out += lineBreak;
    }
    out += '[';
    out += section;
    out += ']';
    out += lineBreak;
    out += entry;
    out += lineBreak;
    return out;
}

/// The text with a key line's value replaced; the key keeps its own spelling.
std::string withValue(std::string_view text, const ProfileLine &line, std::string_view value)
{
    std::string out(text.substr(0, line.nameBegin));
    out += line.name;
    out += '=';
    out += value;
    out += text.substr(line.end);
    return out;
}

/// The text with entry on a line of its own right after the given line.
std::string withLineAfter(std::string_view text, const ProfileLine &after, std::string_view entry)
{
    std::string_view lineBreak = firstLineBreak(text);
    std::string out(text.substr(0, after.breakEnd));
    if (after.breakEnd == after.end) { // the last line, without a line break
        out += lineBreak;
        out += entry;
    } else {
        // A lone CR before an LF would make one line break of two, and a line would be gone.
        if (lineBreak == "\r" && text.substr(after.breakEnd, 1) == "\n")
            lineBreak = "\r\n";
        out += entry;
        out += lineBreak;
    }
    out += text.substr(after.breakEnd);
    return out;
}

/// The edit by lines: the first key of that name in a section of that name gets the value,
/// else a new key follows the section's first occurrence, else a new section ends the text.
std::string editByLines(std::string_view text, const std::vector<ProfileLine> &lines,
                        std::string_view section, std::string_view key, std::string_view value,
                        std::string_view entry)
{
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::size_t firstHeader = none; // the section's first header line
    std::size_t lastKey = none;     // the last key line below it
    bool inSection = false;
    bool inFirst = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ProfileLine &line = lines[i];
        if (line.kind == ProfileLine::Kind::Section) {
            inSection = !line.unreachable && equalsNoCase(line.name, section);
            inFirst = inSection && firstHeader == none;
            if (inFirst)
                firstHeader = i;
            continue;
        }
        if (line.kind != ProfileLine::Kind::Key || !inSection)
            continue;
        if (equalsNoCase(line.name, key))
            return withValue(text, line, value);
        if (inFirst)
            lastKey = i;
    }
    if (firstHeader != none)
        return withLineAfter(text, lines[lastKey != none ? lastKey : firstHeader], entry);
    // A "[" at the end would take a new header below as its name: a "]" closes it first.
    const bool open = !lines.empty() && lines.back().openAtEnd;
    return withNewSection(text, lines, section, entry, open ? "]" : "");
}

} // namespace

std::string writeProfileString(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value)
{
    // The reader stops at a NUL byte. The edit goes into the lines above the one holding
    // it, and that line and all below it follow unchanged; unless the part of that line the
    // reader sees means something (an entry, the end of a header), which a new section
    // above it would change: then the edit goes in front of the NUL.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::size_t lastBreak = text.find_last_of("\r\n", nul);
        std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
        if (text.starts_with(kUtf8Bom))
            lineStart = std::max(lineStart, kUtf8Bom.size());
        if (nul > lineStart) {
            const std::vector<ProfileLine> seen = profileLines(text.substr(0, nul));
            if (seen.empty() || seen.back().kind != ProfileLine::Kind::Other ||
                seen.back().begin != lineStart)
                lineStart = nul;
        }
        std::string out = writeProfileString(text.substr(0, lineStart), section, key, value);
        out += text.substr(lineStart);
        return out;
    }
    std::string entry(key);
    entry += '=';
    entry += value;
    return editByLines(text, profileLines(text), section, key, value, entry);
}

std::vector<ProfileEntry> readProfile(std::string_view text)
{
    // The reader stops at a NUL byte.
    text = text.substr(0, text.find('\0'));
    std::vector<ProfileEntry> entries;
    std::string_view section;
    bool reachable = true; // keys above every header are in the section without a name
    for (const ProfileLine &line : profileLines(text)) {
        if (line.kind == ProfileLine::Kind::Section) {
            reachable = !line.unreachable;
            section = line.name;
        } else if (line.kind == ProfileLine::Kind::Key && reachable) {
            entries.push_back({section, line.name, line.value});
        }
    }
    return entries;
}

std::optional<std::string> readSettingsValue(const std::string &path, std::string_view section,
                                             std::string_view key)
{
    if (path.empty())
        return std::nullopt;
    try {
        const OldFile file = readOldFile(path);
        if (!file.exists || file.tooLarge || file.error != 0)
            return std::nullopt;
        // The first value wins, as for the options.
        for (const ProfileEntry &e : readProfile(file.bytes)) {
            if (equalsNoCase(e.section, section) && equalsNoCase(e.key, key))
                return std::string(unquoted(e.value));
        }
    } catch (const std::bad_alloc &) {
    }
    return std::nullopt;
}

std::string readOwnSetting(const std::string &path, std::string_view section,
                           std::string_view key, std::string_view fallback)
{
    return readSettingsValue(path, section, key).value_or(std::string(fallback));
}

int writeOwnSetting(const std::string &path, std::string_view section, std::string_view key,
                    std::string_view value)
{
    if (path.empty())
        return err::None;
    try {
        const std::string target = writeTarget(path);
        const OldFile old = readOldFile(target);
        // A file too large to be ours is never rewritten.
        if (old.tooLarge)
            return err::OutOfMemory;
        if (old.error != 0)
            return old.error;
        return replaceProfile(target, old,
                              writeProfileString(old.bytes, section, key, singleLineValue(value)));
    } catch (const std::bad_alloc &) {
        return err::OutOfMemory;
    }
}

int writeOwnSettings(const std::string &path, std::string_view section,
                     const std::vector<std::pair<std::string, std::string>> &values,
                     Reporter &reporter)
{
    if (path.empty())
        return err::None;
    int error = err::None;
    bool tooLarge = false;
    try {
        const std::string target = writeTarget(path);
        const OldFile old = readOldFile(target);
        tooLarge = old.tooLarge;
        error = tooLarge ? err::OutOfMemory : old.error;
        if (error == err::None) {
            std::string text = old.bytes;
            for (const auto &[key, value] : values)
                text = writeProfileString(text, section, key, singleLineValue(value));
            error = replaceProfile(target, old, text);
        }
    } catch (const std::bad_alloc &) {
        error = err::OutOfMemory;
    }
    if (tooLarge)
        reporter.showMessage({settingsTooLargeText(path, true), kAppTitle, MessageIcon::None});
    else if (error != err::None)
        reporter.showMessage({genericErrorText(error), kAppTitle, MessageIcon::None});
    return error;
}

} // namespace tovrik

