#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class ClientDataSet;

// Writes the rows of a client dataset to a one-sheet .xlsx file under a new
// name in the temporary folder: optional column titles, the rows from a given
// line with cells typed by field type, column widths fitted to contents, and
// single cells with a value, font size and weight. Failures throw
// SpreadsheetError with a message for the user.
class SpreadsheetWriter
{
public:
    explicit SpreadsheetWriter(const ClientDataSet &dataSet);

    // The fields to export, in order; every field of the dataset when not set.
    void setFields(const QStringList &fieldNames) { m_fieldNames = fieldNames; }
    // Leaves out the fields that are not visible.
    void setVisibleOnly(bool visibleOnly) { m_visibleOnly = visibleOnly; }
    // Names the sheet after the caption, made a valid sheet name.
    void setSheetName(const QString &caption) { m_caption = caption; }
    // Row of the column titles (the fields' display labels), counting from 1;
    // 0 writes no titles.
    void setTitleRow(int row) { m_titleRow = row; }
    // Row of the first record, counting from 1.
    void setFirstDataRow(int row) { m_firstDataRow = row; }
    // One more cell, such as "E2", written over the rows; font size in points.
    void addCell(const QString &address, const QVariant &value, double fontSize, bool bold = false);

    // Writes the file and gives its path.
    QString save() const;
    // Writes the file and asks the desktop to open it; gives its path.
    QString saveAndOpen() const;

private:
    struct ExtraCell
    {
        int row;    // from 0
        int column; // from 0
        QVariant value;
        double fontSize;
        bool bold;
    };

    std::vector<int> exportedFields() const;

    const ClientDataSet &m_dataSet;
    QStringList m_fieldNames;
    bool m_visibleOnly = false;
    QString m_caption;
    int m_titleRow = 0;
    int m_firstDataRow = 1;
    QList<ExtraCell> m_cells;
};
