/*
 * Reads the code view's three flags and its default encoding from the settings file and writes
 * them back. Nothing is cached between calls: saving loads the file again through the same loader
 * and compares, so both directions share one set of defaults.
 */
#include "gui/app/codeoptions.h"

#include "core/settings/encodingsettings.h"
#include "core/settings/settingsfile.h"
#include "core/text/fileencoding.h"

namespace tovrik {

namespace {
constexpr const char *kViewSection = "View";
constexpr const char *kColourKey = "Colour";
constexpr const char *kLineNumbersKey = "LineNumbers";
constexpr const char *kReferenceCountsKey = "ReferenceCounts";

bool flagOf(const std::string &path, const char *key, bool fallback)
{
    const auto value = readSettingsValue(path, kViewSection, key);
    // A missing key gives the fallback; a number other than 0 counts as on, so "2" reads as true.
    return value ? profileInt(*value, fallback ? 1 : 0) != 0 : fallback;
}
} // namespace

CodeViewOptions loadCodeViewOptions(const std::string &settingsPath)
{
    // The defaults come from the struct's own initial values, each passed as the fallback for its
    // key.
    CodeViewOptions o;
    o.colour = flagOf(settingsPath, kColourKey, o.colour);
    o.lineNumbers = flagOf(settingsPath, kLineNumbersKey, o.lineNumbers);
    o.referenceCounts = flagOf(settingsPath, kReferenceCountsKey, o.referenceCounts);
    o.encoding = loadDefaultEncoding(settingsPath);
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
    if (options.referenceCounts != before.referenceCounts)
        view.emplace_back(kReferenceCountsKey, flag(options.referenceCounts));
    // The changed flags go out in one call. An error here returns at once, leaving the encoding
    // unwritten.
    if (!view.empty())
        if (const int e = writeOwnSettings(settingsPath, kViewSection, view, reporter))
            return e;
    if (options.encoding == before.encoding)
        return 0;
    // The flags are already written by now, so an error returned from here does not undo them.
    return writeOwnSettings(settingsPath, kEncodingSection,
                            {{kEncodingDefaultKey, std::string(encodingChoiceName(options.encoding))}},
                            reporter);
}

} // namespace tovrik
