/*
 * Loads XML data packets into a dataset and checks what comes out: field sizes, typed values,
 * nulls, and an error for text that does not fit. The good packet is written to a temporary file
 * and read under a Brazilian locale. The bad ones are passed as bytes, and each must throw and
 * leave its dataset closed.
 */
#include "TempDir.h"
#include "data/ClientDataSet.h"
#include "data/DataPacketReader.h"
#include "data/FieldFormat.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
// The width attribute is spelled in several cases, and the second row leaves out most of its
// attributes; the reader has to cope with both.
const char *versionFile = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="Sistema" fieldtype="string" WIDTH="10"/>
<FIELD attrname="Versao" fieldtype="string" width="10"/>
<FIELD attrname="PermiteExecVersaoAntiga" fieldtype="string" Width="1"/>
<FIELD attrname="LinkDownload" fieldtype="string" WIDTH="200"/>
<FIELD attrname="Peso" fieldtype="r8"/>
<FIELD attrname="Publicado" fieldtype="dateTime"/>
<FIELD attrname="Dia" fieldtype="date"/>
<FIELD attrname="Ordem" fieldtype="i4"/>
</FIELDS><PARAMS/></METADATA>
<ROWDATA>
<ROW Sistema="DUNO" Versao="1.1.6" PermiteExecVersaoAntiga="S" LinkDownload="http://ziv/duno" Peso="1234.5" Publicado="20240131T10:30:00000" Dia="20240201" Ordem="2"/>
<ROW Sistema="OUTRO" Versao="2.0.0" PermiteExecVersaoAntiga="N"/>
</ROWDATA></DATAPACKET>)";
}

TEST(DataPacket, ReadsFieldsAndRowsInFixedFormatsWhateverTheLocale)
{
    // This locale writes decimals with a comma, so a reader that followed it would misread
    // Peso="1234.5".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TempDir dir;
    ClientDataSet ds;
    DataPacketReader::loadFromFile(ds, dir.write(QStringLiteral("versis.xml"), versionFile));
    ASSERT_TRUE(ds.isActive());
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldCount(), 8);
    // Field names are found whatever their case: the packet says "Versao".
    EXPECT_EQ(ds.fieldByName(QStringLiteral("versao")).size(), 10);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("LinkDownload")).size(), 200);
    EXPECT_TRUE(ds.locate(QStringLiteral("Sistema"), QStringLiteral("duno"), LocateOption::CaseInsensitive));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Versao")).asString(), QStringLiteral("1.1.6"));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("Peso")).asFloat(), 1234.5);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Publicado")).asDateTime(), dateTimeValue(QDate(2024, 1, 31), QTime(10, 30)));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Dia")).asDate(), QDate(2024, 2, 1));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Ordem")).asInteger(), 2);
    ds.next();
    // An attribute missing from a ROW gives a null field.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("LinkDownload")).isNull());
    // Loaded rows are the originals, so they do not count as changes.
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST(DataPacket, RefusesTextThatIsNotADataPacket)
{
    // The texts fail at different points: wrong root, no field list, a value that is no integer,
    // an unknown field type, XML cut short, and no XML.
    const char *broken[] = {
        "<html><body/></html>",
        "<DATAPACKET><ROWDATA/></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"x\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW x=\"abc\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"x\" fieldtype=\"weird\"/></FIELDS></METADATA></DATAPACKET>",
        "<DATAPACKET><METADATA>",
        "not xml at all",
    };
    for (const char *text : broken) {
        ClientDataSet ds;
        try {
            DataPacketReader::load(ds, QByteArray(text));
            // Reached only when load returns without throwing. It does not end the test, so the
            // remaining texts are still tried.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const DataSetError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(ds.isActive());
    }
}
