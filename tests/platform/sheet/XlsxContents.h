#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What a test reads back from an .xlsx file (unpacked with unzip): the first
// sheet's name, its cells with their type, value, font and number format,
// and its column widths.
class XlsxContents
{
public:
    struct Cell
    {
        QString type;  // "n" number, "s" text, "b" boolean
        QString value; // the number as written, the text, "1" or "0"
        double fontSize = 0;
        bool bold = false;
        QString numberFormat; // empty for the general format
    };

    explicit XlsxContents(const QString &path);

    QString sheetName() const { return m_sheetName; }
    // The addresses of every cell written, row by row.
    QStringList addresses() const { return m_addresses; }
    std::optional<Cell> cell(const QString &address) const;
    // Width of the column (1 for A); 0 when the sheet does not set it.
    double columnWidth(int column) const { return m_widths.value(column); }

private:
    QString m_sheetName;
    QStringList m_addresses;
    QHash<QString, Cell> m_cells;
    QHash<int, double> m_widths;
};
