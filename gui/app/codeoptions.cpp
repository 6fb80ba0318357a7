#include "gui/app/codeoptions.h"

#include "core/settings/settingsfile.h"

namespace tovrik {

namespace {
constexpr const char *kViewSection = "View";
constexpr const char *kColourKey = "Colour";
constexpr const char *kLineNumbersKey = "LineNumbers";
constexpr const char *kEncodingSection = "Encoding";
constexpr const char *kDefaultEncodingKey = "Default";
constexpr const char *kAuto = "auto";

bool flagOf(const std::string &path, const char *key, bool fallback)
{
    const auto value = readOwnSetting(path, kViewSection, key);
    return value ? profileInt(*value, fallback ? 1 : 0) != 0 : fallback;
}
} // namespace

CodeViewOptions loadCodeViewOptions(const std::string &settingsPath)
{
    CodeViewOptions o;
    o.colour = flagOf(settingsPath, kColourKey, o.colour);
    o.lineNumbers = flagOf(settingsPath, kLineNumbersKey, o.lineNumbers);
    if (const auto name = readOwnSetting(settingsPath, kEncodingSection, kDefaultEncodingKey))
        o.encoding = encodingFromName(*name); // "auto" and unknown names: 自動
    return o;
}

int saveCodeViewOptions(const std::string &settingsPath, const CodeViewOptions &options,
                        Reporter &reporter)
{
    // Only what changed: a file that never had these keys keeps their defaults unwritten.
    const CodeViewOptions before = loadCodeViewOptions(settingsPath);
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    std::vector<std::pair<std::string, std::string>> view;
    if (options.colour != before.colour)
        view.emplace_back(kColourKey, flag(options.colour));
    if (options.lineNumbers != before.lineNumbers)
        view.emplace_back(kLineNumbersKey, flag(options.lineNumbers));
    if (!view.empty())
        if (const int e = writeOwnSettings(settingsPath, kViewSection, view, reporter))
            return e;
    if (options.encoding == before.encoding)
        return 0;
    const std::string encoding =
        options.encoding ? std::string(encodingName(*options.encoding)) : kAuto;
    return writeOwnSettings(settingsPath, kEncodingSection, {{kDefaultEncodingKey, encoding}},
                            reporter);
}

Encoding encodingForFile(const CodeViewOptions &options, const std::string & /*path*/)
{
    return options.encoding.value_or(Encoding::Cp932);
}

} // namespace tovrik
