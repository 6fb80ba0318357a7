#pragma once
// The program-wide tables, created once at start-up and handed to whoever needs them.

#include "core/listing/listingstyle.h"
#include "core/project/filekinds.h"
#include "core/source/proctable.h"
#include "core/text/fileencoding.h"

#include <cstdint>
#include <string>
#include <string_view>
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

/// Carriage return and line feed, wherever a message or a listing breaks lines.
inline constexpr std::string_view CrLf = "\r\n";

struct ProgramState
{
    ProcTable procTable{ProcEntry{}};
    std::string CurrentFilePath; ///< native path of the file last asked to open
    std::string CurrentFileExt;  ///< its extension, upper-cased, with the dot
    OptionSettings options;
    PrinterMetrics printer;
    /// Font names offered for the list and code windows (UTF-8); UseFontName indexes it.
    std::vector<std::string> FontNames{std::string()};
    /// Strings searched for earlier (CP932), starting with one empty element.
    std::vector<std::string> FindHistory{std::string()};
    /// A listing is being produced; cancel has been asked for.
    bool ListingBusy = false;
    bool ListingCancel = false;
    /// What the file-name input box left.
    std::string EnteredFileName;
    /// Full path of the settings file (TOVRIK.INI); empty: options keep their defaults.
    std::string SettingsPath;
    /// The encoding files are read in unless their project names its own: detection by
    /// default (loadEncodingSettings reads the choice).
    EncodingChoice SourceEncoding;
    /// How listings lay out their pages beyond the options (loadListingStyle reads it).
    ListingStyle listingStyle;

    /// Makes path the current file, its extension with it.
    void setCurrentFile(const std::string &path)
    {
        CurrentFilePath = path;
        CurrentFileExt = FileExtensionOf(path);
    }
};

} // namespace tovrik
