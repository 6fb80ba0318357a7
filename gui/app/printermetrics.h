#pragma once
// The printer's page and character size, measured once at start-up.

#include "core/programstate.h"

#include <QFont>

class QPrinter;

namespace tovrik {

/// Printable width and height and the size of "@" in a fixed-pitch 9-point font, in twips,
/// on the default printer; on an A4 page of the PDF printer when no printer is installed.
/// No value is 0.
PrinterMetrics measurePrinter();

/// The fixed-pitch 9-point font the metrics are measured with and listings are printed in.
QFont printerFont();

/// Makes printer write an A4 PDF to path (the page a listing gets without a printer).
void setUpPdfPrinter(QPrinter &printer, const QString &path = {});

/// True when the system has a default printer.
bool havePrinter();

} // namespace tovrik
