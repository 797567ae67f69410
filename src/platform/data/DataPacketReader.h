#pragma once

#include <QByteArray>
#include <QString>

class ClientDataSet;

// Reads a dataset saved in the XML data-packet format: DATAPACKET, METADATA
// with FIELDS/FIELD (attrname, fieldtype, WIDTH in any letter case), and
// ROWDATA with one ROW per record, its values as attributes. Values are read
// in the packet's fixed forms (20240131, 20240131T10:30:00000, 1234.5),
// never in the desktop's locale.
class DataPacketReader
{
public:
    // Opens the dataset on the packet's fields and rows, all unchanged.
    // Throws DataSetError with the reason when the text is not a data packet.
    static void load(ClientDataSet &dataSet, const QByteArray &xml);
    static void loadFromFile(ClientDataSet &dataSet, const QString &path);
};
