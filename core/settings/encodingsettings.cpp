/*
 * Keeps the encoding choices in the settings file and settles which one a source file is read
 * with. encodingChoiceFor puts a project's own choice before the default held in ProgramState, so
 * loadEncodingSettings has to run first for a saved default to count. encodingForFile then hands
 * that choice and the file's path to encodingOfFile.
 */
#include "core/settings/encodingsettings.h"

#include "core/programstate.h"
#include "core/settings/settingsfile.h"
#include "core/text/errors.h"

namespace tovrik {

namespace {

/// A saved name: empty (or unknown) stands for no choice.
std::optional<EncodingChoice> choiceOf(const std::optional<std::string> &value)
{
    if (!value || value->empty())
        return std::nullopt;
    return encodingChoiceFromName(*value);
}

} // namespace

EncodingChoice loadDefaultEncoding(const std::string &settingsPath)
{
    if (settingsPath.empty())
        return {};
    return choiceOf(readSettingsValue(settingsPath, kEncodingSection, kEncodingDefaultKey))
        .value_or(EncodingChoice{});
}

// Only the file is written; a ProgramState already loaded keeps its SourceEncoding.
int saveDefaultEncoding(const std::string &settingsPath, EncodingChoice choice)
{
    return writeOwnSetting(settingsPath, kEncodingSection, kEncodingDefaultKey,
                              encodingChoiceName(choice));
}

std::optional<EncodingChoice> loadProjectEncoding(const std::string &settingsPath,
                                                  const std::string &projectPath)
{
    if (settingsPath.empty() || projectPath.empty())
        return std::nullopt;
    return choiceOf(readSettingsValue(settingsPath, kProjectEncodingSection, projectPath));
}

int saveProjectEncoding(const std::string &settingsPath, const std::string &projectPath,
                        std::optional<EncodingChoice> choice)
{
    // The path becomes a key, and a reader ends the key at the first "=": "/a=b.vbp" would come
    // back as "/a" and never match.
    if (projectPath.empty() || projectPath.find_first_of("=\r\n") != std::string::npos)
        return err::InvalidCall;
    // No choice is saved as an empty value instead of removing the key; choiceOf reads it as none.
    return writeOwnSetting(settingsPath, kProjectEncodingSection, projectPath,
                              choice ? encodingChoiceName(*choice) : std::string_view());
}

EncodingChoice encodingChoiceFor(const ProgramState &state, const std::string &projectPath)
{
    // The project's choice is read from the file on each call, the default from memory.
    return loadProjectEncoding(state.SettingsPath, projectPath).value_or(state.SourceEncoding);
}

void loadEncodingSettings(ProgramState &state)
{
    state.SourceEncoding = loadDefaultEncoding(state.SettingsPath);
}

Encoding encodingForFile(const ProgramState &state, const std::string &path,
                         const std::string &projectPath)
{
    return encodingOfFile(path, encodingChoiceFor(state, projectPath));
}

} // namespace tovrik
