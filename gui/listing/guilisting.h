#pragma once
// A listing from the windows: the cancel box, the printer or PDF file, the save prompt.

#include "core/listing/listing.h"

#include <QString>

#include <string>
#include <vector>

namespace tovrik {

class BaseForm;
class CodeSrcF;
class ListF;

/// Lists items of the file path (ModeProcedures) or the text items (ModeText) with the
/// options as they are now: to a file the user names when OutputDev is on, else to the
/// default printer, or, with no printer installed, to a PDF file chosen in the save
/// dialog. pdfPath, when given, is that PDF file (and no dialog is shown).
ListingOutcome printListing(BaseForm &main, const std::vector<std::string> &items,
                            ListingMode mode, const std::string &path,
                            const QString &pdfPath = {});

/// Connects the print buttons of a list or code view window to printListing.
void connectPrinting(BaseForm &main, ListF *list);
void connectPrinting(BaseForm &main, CodeSrcF *view);

} // namespace tovrik
