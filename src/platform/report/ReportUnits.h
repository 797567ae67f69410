#pragma once

#include <QSizeF>

// Reports are laid out in millimetres. The measures the program's windows
// and reports were designed with are pixels of a 96-per-inch screen; they
// become millimetres here, and only here.
namespace ReportUnits {

constexpr double MillimetresPerInch = 25.4;
constexpr double DesignPixelsPerInch = 96.0;

// Text is measured at this resolution, the one PDF files are written at;
// drawing at another one shifts wrapped lines (glyphs are hinted per size).
constexpr double TextDotsPerInch = 1200.0;

constexpr double fromPixels(double pixels)
{
    return pixels * MillimetresPerInch / DesignPixelsPerInch;
}

constexpr double toPixels(double millimetres)
{
    return millimetres * DesignPixelsPerInch / MillimetresPerInch;
}

constexpr double fromPoints(double points)
{
    return points * MillimetresPerInch / 72.0;
}

// A4, portrait.
inline QSizeF a4()
{
    return {210.0, 297.0};
}

}
