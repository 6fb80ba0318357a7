#pragma once
// A listing from the windows: the cancel box, the printer or PDF file, the save prompt.
// The frame runs it when a window asks to print.

#include "core/listing/listing.h"
#include "core/listing/sourcecache.h"

#include <QString>

#include <string>
#include <vector>

namespace tovrik {

class Workspace;

/// Lists items of the file path (ModeProcedures) or the text items (ModeText) with the
/// options as they are now: to a file the user names when OutputDev is on, else to the
/// default printer, or, with no printer installed, to a PDF file chosen in the save
/// dialog. pdfPath, when given, is that PDF file (and no dialog is shown). places says
/// which section each item is (listingFetcher).
ListingOutcome printListing(Workspace &workspace, const std::vector<std::string> &items,
                            ListingMode mode, const std::string &path,
                            const QString &pdfPath = {}, const ListingPlaces &places = {});

/// The pages printListing puts on paper, shown first in a print preview dialog (from which
/// they may be printed), painted by the same routine. The text-file output is not asked for.
ListingOutcome previewListing(Workspace &workspace, const std::vector<std::string> &items,
                              ListingMode mode, const std::string &path,
                              const ListingPlaces &places = {});

} // namespace tovrik
