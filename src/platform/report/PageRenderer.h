#pragma once

class PreparedReport;
class QFont;
class QPainter;
struct ReportFont;

// Draws prepared pages on any painter: the screen, a printer, a PDF file or
// an image, at the device's resolution (dots per millimetre), from the
// painter's origin.
namespace PageRenderer {

void drawPage(const PreparedReport &report, int pageIndex, QPainter &painter, double dotsPerMillimetre);

QFont qFont(const ReportFont &font);

}
