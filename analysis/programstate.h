#pragma once
// The program-wide tables, created once at start-up and handed to whoever needs them.

#include "analysis/proctable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovrik {

/// The ten user options (all flags on, margins 0, first font, 9 points by default).
struct OptionSettings
{
    bool Header = true;    ///< show Kind in the list
    bool Paramator = true; ///< show Params in the list
    bool ProcSort = true;  ///< sort the table after each scan
    bool ListNo = true;    ///< line numbers in listings
    bool ProcPage = true;  ///< a new page per section
    bool OutputDev = true; ///< listing to a file instead of the printer
    std::int16_t TMargin = 0; ///< millimetres
    std::int16_t LMargin = 0; ///< millimetres
    std::int16_t UseFontName = 0; ///< index into FontNames
    std::int16_t UseFontSize = 9; ///< points

    bool operator==(const OptionSettings &) const = default;
};

/// Printable page and "@" size at 9 points, in twips, measured once at start-up.
struct PrinterMetrics
{
    int PageWidth = 0;
    int PageHeight = 0;
    int CharWidth = 0;
    int CharHeight = 0;
};

struct ProgramState
{
    ProcTable procTable{ProcEntry{}};
    std::string CurrentFilePath; ///< native path of the file last asked to open
    std::string CurrentFileExt;  ///< its extension, upper-cased, with the dot
    OptionSettings options;
    PrinterMetrics printer;
    std::vector<std::string> FontNames;
};

} // namespace tovrik
