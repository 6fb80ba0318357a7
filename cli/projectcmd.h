#pragma once
// tovrik-list project FILE [--json]: a project's members, where they are, and its settings.

#include "cli/command.h"

namespace tovrik {

void addProjectCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values);

} // namespace tovrik
