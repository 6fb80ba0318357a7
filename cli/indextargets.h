#pragma once
// The project index of the targets a subcommand names, built and checked the same way for
// each subcommand that reads one.

#include "core/index/projectindex.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tovrik {

/// Adds each target (project, group, folder, file) and builds the index (only reads the
/// members when resolve is false); messages go to err. False when a target cannot be read. Members that cannot be read are named;
/// unreadable sets membersFailed (a missing one is skipped and does not).
bool buildTargetIndex(ProjectIndex &index, const std::vector<std::string> &targets,
                      std::ostream &err, bool &membersFailed, bool resolve = true);

/// The run's empty index, reading members as --encoding (given) says, else as the settings
/// file does; what the settings say of themselves goes to err.
ProjectIndex &targetIndex(std::optional<EncodingChoice> given, std::ostream &err);

/// The files the run reads: the targets and every member.
std::vector<std::string> filesRead(const ProjectIndex &index,
                                   const std::vector<std::string> &targets);

} // namespace tovrik
