#include "core/settings/settingsfile.h"

#include "core/files/safefile.h"
#include "core/text/errors.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/settings/optionrules.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"
#include "core/windowutil.h"

// No character conversion: the file is read and written as bytes. Debian's header keeps the
// template bodies behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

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
#include <map>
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

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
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

// ---- Profile text, line by line ---------------------------------------------------------

struct ProfileLine
{
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    std::size_t begin = 0;     ///< first byte of the line
    std::size_t end = 0;       ///< end of its text, before the line break
    std::size_t breakEnd = 0;  ///< after the line break
    std::size_t nameBegin = 0; ///< key lines: where the key name starts
    std::string_view name;     ///< section or key name, without surrounding blanks
    bool unreachable = false;  ///< a section header without its "]"
};

ProfileLine::Kind classify(std::string_view text, ProfileLine &line)
{
    const std::string_view s(text.data() + line.begin, line.end - line.begin);
    const std::size_t i = blanksAtStart(s);
    if (i == s.size() || s[i] == ';' || s[i] == '#')
        return ProfileLine::Kind::Other;
    if (s[i] == '[') {
        const std::size_t close = s.find(']', i);
        // The reader leaves a section at a "[" without its "]" and puts the keys below
        // into one no name can reach; they are not ours to write.
        line.unreachable = close == std::string_view::npos;
        if (!line.unreachable)
            line.name = Trim(s.substr(i + 1, close - i - 1), kBlanks);
        return ProfileLine::Kind::Section;
    }
    const std::size_t eq = s.find('=', i);
    if (eq == std::string_view::npos || eq == i)
        return ProfileLine::Kind::Other;
    line.nameBegin = line.begin + i;
    line.name = Trim(s.substr(i, eq - i), kBlanks);
    return ProfileLine::Kind::Key;
}

/// Splits at CR LF, LF or a lone CR, as SimpleIni does when it reads the same text.
std::vector<ProfileLine> splitProfile(std::string_view text)
{
    std::vector<ProfileLine> lines;
    std::size_t pos = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (pos < text.size()) {
        ProfileLine line;
        line.begin = pos;
        while (pos < text.size() && !isLineBreak(text[pos]))
            ++pos;
        line.end = pos;
        if (pos < text.size())
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        line.breakEnd = pos;
        line.kind = classify(text, line);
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

/// Loads text into ini the one way the program reads profiles; false when it cannot.
bool loadProfile(CSimpleIniA &ini, std::string_view text)
{
    ini.SetUnicode(false);
    ini.SetMultiKey(true); // a repeated key reads as its first occurrence, as on Windows
    ini.SetMultiLine(false);
    ini.SetQuotes(false);
    return ini.LoadData(text.data(), text.size()) >= 0;
}

KeyFlags optionKeysPresent(std::string_view text)
{
    KeyFlags present{};
    CSimpleIniA ini;
    if (!loadProfile(ini, text))
        return present;
    auto has = [&ini](const char *key) {
        return ini.GetValue(kOptionSection, key, nullptr) != nullptr;
    };
    for (std::size_t i = 0; i < kOptionKeys.size(); ++i)
        present[i] = has(kOptionKeys[i].name);
    // A family alone chooses the font as well as an index would.
    for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
        if (kOptionKeys[i].number == &OptionSettings::UseFontName)
            present[i] = present[i] || has(kFontFamilyKey);
    }
    return present;
}

OptionSettings optionsFromProfile(std::string_view text, std::int16_t fontDefault,
                                  const std::vector<std::string> &fontNames)
{
    OptionSettings options;
    options.UseFontName = fontDefault;
    CSimpleIniA ini; // CSimpleIniA compares names ignoring case; CSimpleIniCaseA does not
    if (!loadProfile(ini, text))
        return options;
    for (const auto &key : kOptionKeys) {
        const char *value = ini.GetValue(kOptionSection, key.name, nullptr);
        const int fallback =
            key.number == &OptionSettings::UseFontName ? fontDefault : key.defaultValue;
        const std::int16_t n =
            value ? profileInt(unquoted(value), fallback) : clipToInt16(fallback);
        if (key.flag)
            options.*key.flag = (n * -1) != 0;
        else
            options.*key.number = n;
    }
    if (const char *family = ini.GetValue(kOptionSection, kFontFamilyKey, nullptr)) {
        const std::string_view name = unquoted(family);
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

void LoadSettings(ProgramState &state, Reporter &reporter, std::int16_t defaultFontIndex)
{
    OptionSettings options;
    options.UseFontName = defaultFontIndex;
    if (!state.SettingsPath.empty()) {
        try {
            const OldFile file = readOldFile(state.SettingsPath);
            if (file.tooLarge)
                reporter.showMessage({settingsTooLargeText(state.SettingsPath, false), kAppTitle,
                                      MessageIcon::None});
            else if (file.exists)
                options = optionsFromProfile(file.bytes, defaultFontIndex, state.FontNames);
        } catch (const std::bad_alloc &) {
            // As unreadable: the defaults, without a message.
            options = OptionSettings{};
            options.UseFontName = defaultFontIndex;
        }
    }
    options.UseFontName = fontIndexWithin(options.UseFontName, state.FontNames.size());
    fitMarginsToPage(options, state.printer, state.SettingsPath, reporter);
    state.options = options;
}

int SaveSettings(ProgramState &state, const OptionTexts &texts, Reporter &reporter)
{
    const std::string tMargin = singleLineValue(texts.TMargin);
    const std::string lMargin = singleLineValue(texts.LMargin);
    const std::string fontSize(Trim(singleLineValue(texts.UseFontSize)));

    OptionSettings &o = state.options;
    const OptionSettings before = o;
    o.Header = texts.Header;
    o.Paramator = texts.Paramator;
    o.ProcSort = texts.ProcSort;
    o.ListNo = texts.ListNo;
    o.ProcPage = texts.ProcPage;
    o.OutputDev = texts.OutputDev;
    o.TMargin = typedOptionNumber(tMargin);
    o.LMargin = typedOptionNumber(lMargin);
    o.UseFontName = fontIndexWithin(texts.UseFontName, state.FontNames.size());
    o.UseFontSize = typedOptionNumber(fontSize);

    if (state.SettingsPath.empty())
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
        const std::string family = state.FontNames.empty()
                                       ? std::string()
                                       : singleLineValue(state.FontNames[o.UseFontName]);
        error = writeSettingsFile(state.SettingsPath, values, changed, family, tooLarge);
    } catch (const std::bad_alloc &) {
        error = err::OutOfMemory; // the old file is left as it was
    }
    if (tooLarge)
        reporter.showMessage(
            {settingsTooLargeText(state.SettingsPath, true), kAppTitle, MessageIcon::None});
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
    return withNewSection(text, lines, section, entry, "");
}

/// Every value of every key as the reader sees the text, names folded; nullopt when it
/// cannot be read at all.
using ReaderView = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

std::optional<ReaderView> readerView(std::string_view text)
{
    CSimpleIniA ini;
    if (!loadProfile(ini, text))
        return std::nullopt;
    auto folded = [](const char *name) {
        std::string s(name);
        for (char &c : s)
            c = asciiLower(c);
        return s;
    };
    ReaderView view;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto &section : sections) {
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto &key : keys) {
            CSimpleIniA::TNamesDepend values;
            ini.GetAllValues(section.pItem, key.pItem, values);
            auto &list = view[{folded(section.pItem), folded(key.pItem)}];
            for (const auto &v : values)
                list.emplace_back(v.pItem);
        }
    }
    return view;
}

/// True when the reader finds value first for section/key in edited and every other key
/// just as it was in before.
bool readsAsMeant(const ReaderView &before, std::string_view edited, std::string_view section,
                  std::string_view key, std::string_view value)
{
    const auto after = readerView(edited);
    if (!after)
        return false;
    std::string s(section), k(key);
    for (char &c : s)
        c = asciiLower(c);
    for (char &c : k)
        c = asciiLower(c);
    const std::pair<std::string, std::string> target{s, k};
    const auto found = after->find(target);
    // The reader drops the blanks around a value.
    if (found == after->end() || found->second.empty() ||
        found->second.front() != Trim(value, kBlanks))
        return false;
    auto rest = [&](const ReaderView &v) {
        ReaderView r = v;
        r.erase(target);
        return r;
    };
    return rest(before) == rest(*after);
}

} // namespace

std::string writeProfileString(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value)
{
    // The reader stops at a NUL byte. The edit goes into the lines above the one holding
    // it, and that line and all below it follow unchanged.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::size_t lastBreak = text.find_last_of("\r\n", nul);
        std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
        if (text.starts_with(kUtf8Bom))
            lineStart = std::max(lineStart, kUtf8Bom.size());
        std::string out = writeProfileString(text.substr(0, lineStart), section, key, value);
        out += text.substr(lineStart);
        return out;
    }
    const std::vector<ProfileLine> lines = splitProfile(text);
    std::string entry(key);
    entry += '=';
    entry += value;
    std::string edited = editByLines(text, lines, section, key, value, entry);
    const auto before = readerView(text);
    if (!before || readsAsMeant(*before, edited, section, key, value))
        return edited;

    // A malformed line (a "[" without its "]" takes the next line with it) makes the reader
    // see other sections than the lines show. Try every place the value could go, in the
    // order a well-formed file would use them, and keep the first the reader agrees with.
    std::vector<std::string> tries;
    for (const ProfileLine &line : lines) {
        if (line.kind == ProfileLine::Kind::Key && equalsNoCase(line.name, key))
            tries.push_back(withValue(text, line, value));
    }
    for (const ProfileLine &line : lines) {
        if (line.kind == ProfileLine::Kind::Section && equalsNoCase(line.name, section))
            tries.push_back(withLineAfter(text, line, entry));
    }
    tries.push_back(withNewSection(text, lines, section, entry, ""));
    tries.push_back(withNewSection(text, lines, section, entry, "]"));
    for (std::string &t : tries) {
        if (readsAsMeant(*before, t, section, key, value))
            return std::move(t);
    }
    return edited;
}

std::optional<std::string> readOwnSetting(const std::string &path, std::string_view section,
                                          std::string_view key)
{
    if (path.empty())
        return std::nullopt;
    try {
        const OldFile file = readOldFile(path);
        CSimpleIniA ini;
        if (!file.exists || file.tooLarge || !loadProfile(ini, file.bytes))
            return std::nullopt;
        const std::string sectionName(section);
        const std::string keyName(key);
        if (const char *value = ini.GetValue(sectionName.c_str(), keyName.c_str(), nullptr))
            return std::string(unquoted(value));
    } catch (const std::bad_alloc &) {
    }
    return std::nullopt;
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
            if (!old.exists || text != old.bytes) {
                if (old.exists && ::access(target.c_str(), W_OK) != 0)
                    error = errorFromErrno(errno);
                else if (const int e = makeFolders(std::filesystem::path(target).parent_path()))
                    error = e;
                else
                    error = replaceFileWith(target, text);
            }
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

