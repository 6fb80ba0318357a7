#pragma once
// The encoding choices in TOVRIK.INI, keys of our own: [Encoding] Default=auto (or a page's
// name) for every file, and [ProjectEncoding] with a project file's path as the key for the
// members of that project. The project file itself is never written.

#include "core/text/fileencoding.h"

#include <optional>
#include <string>

namespace tovrik {

struct ProgramState;

inline constexpr const char *kEncodingSection = "Encoding";
inline constexpr const char *kEncodingDefaultKey = "Default";
inline constexpr const char *kProjectEncodingSection = "ProjectEncoding";

/// [Encoding] Default of the settings file at settingsPath; detection when it is missing,
/// empty or names no encoding.
EncodingChoice loadDefaultEncoding(const std::string &settingsPath);
/// Returns the error number, 0 when saved.
int saveDefaultEncoding(const std::string &settingsPath, EncodingChoice choice);

/// The choice saved for the project file at projectPath (an absolute path); nothing when
/// the project has none of its own.
std::optional<EncodingChoice> loadProjectEncoding(const std::string &settingsPath,
                                                  const std::string &projectPath);
/// Saves the project's own choice; nothing makes it follow the default again. A path a
/// profile key cannot hold ("=" or a line break in it) is refused with err::InvalidCall.
int saveProjectEncoding(const std::string &settingsPath, const std::string &projectPath,
                        std::optional<EncodingChoice> choice);

/// The choice a file is read with: the project's own when projectPath (may be empty) has
/// one, else state.SourceEncoding.
EncodingChoice encodingChoiceFor(const ProgramState &state, const std::string &projectPath);

/// state.SourceEncoding from state.SettingsPath.
void loadEncodingSettings(ProgramState &state);

/// The encoding the file at path is read in, for a member of projectPath (or none): the
/// one place the GUI and the lister ask.
Encoding encodingForFile(const ProgramState &state, const std::string &path,
                         const std::string &projectPath = {});

} // namespace tovrik
