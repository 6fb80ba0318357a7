#pragma once
// The printer's page and character size, measured once at start-up.

#include "core/programstate.h"

namespace tovrik {

/// Printable width and height and the size of "@" in a fixed-pitch 9-point font, in twips,
/// on the default printer; on an A4 page of the PDF printer when no printer is installed.
/// No value is 0.
PrinterMetrics measurePrinter();

} // namespace tovrik
