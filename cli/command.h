#pragma once
// What each tovrik-list subcommand gives the dispatcher: its CLI11 subcommand, a check of
// what was parsed, and the run.

#include "core/text/fileencoding.h"

#include <CLI/App.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovrik {

struct ListerEnv;
struct OpenedSource;
struct ProgramState;
class Reporter;

struct Subcommand
{
    CLI::App *app = nullptr;
    /// Operands: everything that is not an option, and everything after "--".
    std::vector<std::string> operands;
    /// What is wrong with the parsed arguments, or nothing.
    std::function<std::optional<std::string>()> check;
    std::function<int(std::ostream &out, std::ostream &err)> run;
    /// --encoding as given (every subcommand takes it), and what it names once checked:
    /// nothing when not given, so the settings file's choice holds.
    std::optional<std::string> encodingText;
    std::optional<EncodingChoice> encoding;
    /// What "SUB --help" prints; empty: the subcommand's lines of the program's usage.
    std::string usage;
};

/// What an option's value must be, for the message when it is missing ("--index" →
/// "a number"). Filled by the subcommands as they add their options.
using ValueNames = std::map<std::string, std::string>;

/// Adds a subcommand whose operands are collected into sub.operands, with the options every
/// subcommand takes (--encoding); unknown options are left to the dispatcher's message.
CLI::App *addSubcommand(CLI::App &parent, Subcommand &sub, const std::string &name,
                        const std::string &description);

/// The names --encoding takes, for messages: "auto, cp932, utf-8, ...".
std::string encodingNamesText();

/// The check of a subcommand that takes one FILE: it goes to file; no operand or more than
/// one is the message.
std::optional<std::string> oneFileOperand(const Subcommand &sub, const std::string &name,
                                          std::string &file);

/// The settings file's options, with --sort or --no-sort (when given) over ProcSort and
/// --encoding (when given) over the settings' encoding.
void loadListerSettings(ProgramState &state, std::optional<bool> sort, Reporter &reporter,
                        std::optional<EncodingChoice> encoding = {});

/// Opens the file the way the program's file opener does (openSourceFile), after the
/// settings file: sorted as sort says, else as the settings say, and read in the encoding
/// --encoding names, else the settings'.
OpenedSource openSource(const std::string &file, std::optional<bool> sort, ProgramState &state,
                        Reporter &reporter, std::optional<EncodingChoice> encoding = {});

/// scan FILE and show FILE (NAME | --index I).
void addScanCommands(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values);

/// listing FILE ...: the program's listing as text, a saved file or a PDF.
/// args: the whole command line (without the program name), which --pdf hands on to the
/// helper as it is.
void addListingCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values,
                       const ListerEnv &env, const std::vector<std::string> &args);

/// tags TARGET... [-o FILE] [--etags]: a ctags or Emacs tags file of the targets' index.
void addTagsCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values);

/// html TARGET -o FOLDER [--force]: a browsable site of the target's index.
void addHtmlCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values,
                    const ListerEnv &env);

} // namespace tovrik
