/*
 * Turns the bytes of a Visual Basic project file into a member list and a block of display text.
 * LoadProject checks and reads the file, cuts it into lines and hands each line to memberEntryOf
 * or to FormatSettingLine. Where a "ProjWinSize" line exists, a line's position decides which of
 * the two it gets; otherwise its key does. Both cut lines with splitKey and pass the file's own
 * bytes on undecoded; only the built-in labels and choice texts are converted, to CP932.
 * dataRowsOf cuts the display text into rows again and relies on the CR LF that LoadProject puts
 * after each setting.
 */
#include "core/project/projectfile.h"

#include "core/project/filekinds.h"
#include "core/text/fileencoding.h"
#include "core/reporter.h"
#include "core/settings/settingsfile.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include <array>
#include <initializer_list>

namespace tovrik {

namespace {

// The separators the member and settings rules cut at ("=", ";", "#", ",") are all below
// 0x40, so they are never the trail byte of a double-byte character and a byte search finds
// only real ones.

struct KeyValue
{
    std::string_view key;   ///< trimmed
    std::string_view value; ///< as it stands
};

// Only the first "=" separates, so "Title=a=b" gives the key "Title" and the value "a=b". Both
// parts are views into line and must not outlive it.
std::optional<KeyValue> splitKey(std::string_view line)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyValue{Trim(line.substr(0, eq)), line.substr(eq + 1)};
}

/// Byte index of the n-th (from 1) c in s, or npos.
std::size_t nthOf(std::string_view s, char c, int n)
{
    std::size_t pos = std::string_view::npos;
    for (int i = 0; i < n; ++i) {
        // npos also stands for "nothing found yet", which makes the first search start at 0 and
        // later ones just past the last hit. In "a#b#c" the second "#" is found by way of 1, then
        // 3.
        pos = s.find(c, pos == std::string_view::npos ? 0 : pos + 1);
        if (pos == std::string_view::npos)
            break;
    }
    return pos;
}

// A note without a path yields nothing, since there would be no file to open. The note goes into
// text only; target stays the bare path.
std::optional<MemberEntry> annotated(std::string_view path, std::string_view note)
{
    if (path.empty())
        return std::nullopt;
    MemberEntry e;
    e.target = std::string(path);
    e.text = e.target + " (" + std::string(note) + ")";
    return e;
}

std::optional<MemberEntry> plain(std::string_view path)
{
    if (path.empty())
        return std::nullopt;
    return MemberEntry{std::string(path), std::string(path)};
}

enum class ValueKind { Plain, WindowSize, Choice };

struct SettingRow
{
    // Compared whole and with letter case, so "ExeName" and "ExeName32" cannot be mistaken for
    // each other whatever the order of the rows.
    std::string_view key;
    const char *label; // UTF-8; shown in CP932
    ValueKind kind = ValueKind::Plain;
    std::initializer_list<const char *> choices = {}; // value parts, by leading number
};

// clang-format off
const std::array<SettingRow, 26> kSettingRows{{
    {"ProjWinSize", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ", ValueKind::WindowSize},
    {"ProjWinShow", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態", ValueKind::Choice,
        {":非表示", ":表示（ｱｲｺﾝ）", ":表示（通常）"}},
    {"IconForm", "ｱﾌﾟﾘｹｰｼｮﾝｱｲｺﾝ"},
    {"HelpFile", "ﾍﾙﾌﾟﾌｧｲﾙ名"},
    {"Title", "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ"},
    {"ExeName32", "EXEﾌｧｲﾙ名(32bit)"},
    {"ExeName", "EXEﾌｧｲﾙ名(16bit)"},
    {"Command", "ｺﾏﾝﾄﾞﾗｲﾝ引数"},
    {"Name", "ﾌﾟﾛｼﾞｪｸﾄ名"},
    {"HelpContextID", "ﾍﾙﾌﾟｺﾝﾃｷｽﾄ番号"},
    {"StartMode", "実行開始ﾓｰﾄﾞ", ValueKind::Choice, {":独立型", ":OLEｻｰﾊﾞｰ"}},
    {"Description", "ｱﾌﾟﾘｹｰｼｮﾝの説明"},
    {"VersionCompatible32", "VersionCompatible32"},
    {"VersionCompatible", "VersionCompatible16"},
    {"MajorVer", "ﾒｼﾞｬｰﾊﾞｰｼﾞｮﾝ"},
    {"MinorVer", "ﾏｲﾅｰﾊﾞｰｼﾞｮﾝ"},
    {"RevisionVer", "ﾚﾋﾞｼﾞｮﾝ"},
    {"AutoIncrementVer", "ﾊﾞｰｼﾞｮﾝの自動ｲﾝｸﾘﾒﾝﾄ", ValueKind::Choice, {":無効", ":有効"}},
    {"ServerSupportFiles", "ServerSupportFiles"},
    {"VersionComments", "ｺﾒﾝﾄ"},
    {"VersionCompanyName", "会社名"},
    {"VersionFileDescription", "ﾌｧｲﾙの説明"},
    {"VersionLegalCopyright", "著作権"},
    {"VersionLegalTrademarks", "商標"},
    {"VersionProductName", "製品名"},
    {"CondComp", "条件付きｺﾝﾊﾟｲﾙの引数"},
}};
// clang-format on

constexpr std::size_t kLabelColumns = 20;

/// ":y=152,x=402,w=248,h=215" from "152,402,248,215"; a value with fewer commas shows the
/// parts it has.
std::string windowSizePart(std::string_view value)
{
    std::string out = ":";
    const char *names[] = {"y=", "x=", "w=", "h="};
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        out += names[i];
        // The fourth part looks for no comma and takes all that is left: "1,2,3,4,5" ends in
        // "h=4,5".
        const auto comma = i < 3 ? value.find(',', from) : std::string_view::npos;
        if (comma == std::string_view::npos) {
            // from is at most the value's length, being one past a comma that was found, so substr
            // cannot throw. "152," gives ":y=152,x=".
            out += value.substr(from);
            break;
        }
        out += value.substr(from, comma + 1 - from);
        from = comma + 1;
    }
    return out;
}

std::string projectDirOf(const std::string &path)
{
    // The "/" is kept: "/a/b.vbp" gives "/a/", and a bare file name gives an empty folder.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// The comparison is exact, so callers pass a key already trimmed, as splitKey gives it.
bool isMemberKey(std::string_view key)
{
    for (std::string_view k : {"Form", "Module", "Object", "Class", "Reference", "UserControl",
                               "PropertyPage", "UserDocument", "Designer"}) {
        if (key == k)
            return true;
    }
    return false;
}

std::optional<MemberEntry> memberEntryOf(std::string_view line)
{
    const auto kv = splitKey(line);
    // A line without "=" is taken as a member path just as it stands, blanks included.
    if (!kv) {
        if (line.empty())
            return std::nullopt;
        return MemberEntry{std::string(line), std::string(line)};
    }
    if (!isMemberKey(kv->key))
        return std::nullopt;
    const std::string_view value = kv->value;
    if (kv->key == "Reference") {
        // *\G{guid}#version#lcid#path#description; a project reference has no fields.
        const auto third = nthOf(value, '#', 3);
        // Without a third "#" the search must be skipped: npos + 1 wraps to 0 and would find the
        // first "#" instead.
        const auto fourth = third == std::string_view::npos ? third : value.find('#', third + 1);
        if (fourth == std::string_view::npos) {
            // A project of the same group: "*\A" and the path of its project file.
            auto e = plain(Trim(value));
            // Only target loses the prefix. "*\AB.vbp" is still listed in full, while the path to
            // open is "B.vbp".
            if (e && startsWith(e->target, "*\\A"))
                e->target.erase(0, 3);
            // "*\A" alone names no file: it would stand for the project's folder.
            if (e && e->target.empty())
                return std::nullopt;
            return e;
        }
        // For "*\G{g}#2.0#0#C:\X.TLB#X lib" the target is "C:\X.TLB" and the text "C:\X.TLB (X
        // lib)". A further "#" stays in the description.
        return annotated(Trim(value.substr(third + 1, fourth - third - 1)),
                         value.substr(fourth + 1));
    }
    // The part before the first ";" becomes the note and the part after it the path: "Class=Foo;
    // Foo.cls" is listed as "Foo.cls (Foo)".
    const auto q = value.find(';');
    if (q == std::string_view::npos)
        return plain(Trim(value));
    return annotated(Trim(value.substr(q + 1)), value.substr(0, q));
}

std::string FormatSettingLine(std::string_view line)
{
    const auto kv = splitKey(line);
    if (!kv)
        return std::string(line);
    const SettingRow *row = nullptr;
    for (const SettingRow &r : kSettingRows) {
        if (r.key == kv->key) {
            row = &r;
            break;
        }
    }
    if (!row)
        return std::string(line);

    std::string label = utf8ToCp932(row->label);
    std::string part;
    switch (row->kind) {
    case ValueKind::Plain:
        part = ":" + std::string(kv->value);
        break;
    case ValueKind::WindowSize:
        part = windowSizePart(kv->value);
        break;
    case ValueKind::Choice: {
        // With three choices, 2 picks the last one, while 3, -1 and 1.5 give the bare label,
        // without padding. The range test is written so that a NaN fails it too.
        const double n = leadingNumber(kv->value);
        const auto count = static_cast<double>(row->choices.size());
        // A number the row does not list gives the label alone; the range is checked
        // before the cast, which is undefined for a negative or huge value.
        if (!(n >= 0 && n < count) || n != static_cast<double>(static_cast<std::size_t>(n)))
            return label;
        const auto index = static_cast<std::size_t>(n);
        part = utf8ToCp932(row->choices.begin()[index]);
        break;
    }
    }
    // Columns are CP932 bytes: a half-width katakana takes one, a kanji two.
    if (label.size() < kLabelColumns)
        label.append(kLabelColumns - label.size(), ' ');
    // A label that fills the 20 columns needs no blank after it, because each kind of part starts
    // with its own ":".
    return label + part;
}

std::vector<std::string_view> dataRowsOf(std::string_view text)
{
    std::vector<std::string_view> rows;
    LineReader reader(text, LineEnds::CrLfOnly);
    Line line;
    // The loop ends at the first line whose break is not two bytes long, which leaves out an
    // unfinished tail. The rows are views, so text has to outlive them.
    while (reader.next(line) && line.endLength == 2)
        rows.push_back(line.text);
    return rows;
}

ProjectLoad LoadProject(const std::string &path, ProjectRecord &record, Reporter &reporter,
                        EncodingChoice choice)
{
    // Cleared before the checks, so a file that is refused or cannot be read leaves its path and
    // folder here, but no members or settings of the project loaded before.
    record = ProjectRecord{};
    record.ProjectFilePath = path;
    record.ProjectDir = projectDirOf(path);

    if (path.empty()) {
        reportNoFileSelected(reporter);
        return {ProjectStatus::NoPath};
    }
    if (const int check = checkSourceFile(path); check != err::None) {
        reportSourceRefusal(check, path, reporter);
        return {ProjectStatus::NotText, check};
    }

    BusyScope busy(reporter);
    const FileBytes file = readWholeFile(path);
    if (!file.ok()) {
        reportReaderError(reporter, file.error, path);
        return {ProjectStatus::ReadError, file.error};
    }
    record.encoding = encodingOfFile(path, choice);
    // The lines refer to file.bytes, so file must stay alive until the last of them is used; what
    // goes into record is copied.
    const std::vector<Line> lines = splitLines(file.bytes);

    const auto isProjWinSize = [](const Line &l) {
        return startsWith(Trim(l.text), "ProjWinSize");
    };
    std::size_t settingsStart = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isProjWinSize(lines[i])) {
            settingsStart = i;
            break;
        }
    }
    const auto addMember = [&record](std::string_view text) {
        if (auto e = memberEntryOf(text))
            record.MemberEntries.push_back(std::move(*e));
    };
    // Even the last line gets its CR LF, or dataRowsOf would not count it as a row.
    const auto addSetting = [&record](std::string_view text) {
        record.ProjectDataText += FormatSettingLine(text);
        record.ProjectDataText += "\r\n";
    };

    // Position alone decides here. A member key below "ProjWinSize" is shown as a setting, and a
    // line above it whose key names no member appears in neither result.
    if (settingsStart < lines.size()) {
        for (std::size_t i = 0; i < settingsStart; ++i)
            addMember(lines[i].text);
        for (std::size_t i = settingsStart; i < lines.size(); ++i)
            addSetting(lines[i].text);
        return {};
    }

    // VB5 and VB6 keep the window size in the .vbp's companion file, so their project files
    // have no "ProjWinSize" line: members and settings are told apart by their keys.
    const auto keyOf = [](const Line &l) {
        // A line without "=" gets an empty key, which is no member key, so the last loop files it
        // under settings.
        const auto kv = splitKey(l.text);
        return kv ? kv->key : std::string_view();
    };
    bool keyed = false;
    for (const Line &l : lines) {
        const std::string_view key = keyOf(l);
        // "Type" is enough to recognise a project that has no members at all.
        if (isMemberKey(key) || key == "Type") {
            keyed = true;
            break;
        }
    }
    // No line has a member key at this point, so addMember takes only the non-empty lines without
    // "=". They stay in record although the status is NotProject.
    if (!keyed) {
        for (const Line &l : lines)
            addMember(l.text);
        reporter.showMessage(
            {withPathLine(kNotProjectText, path), kFileErrorTitle, MessageIcon::Exclamation});
        return {ProjectStatus::NotProject};
    }
    for (const Line &l : lines) {
        if (isMemberKey(keyOf(l)))
            addMember(l.text);
        else
            addSetting(l.text);
    }
    return {};
}

} // namespace tovrik
