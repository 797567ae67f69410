/*
 * Exports datasets to xlsx files and reads the files back to check cell addresses, values, types,
 * fonts, column widths and sheet names. The fixture points TMPDIR at a folder of its own and
 * clears the shared TestPresenter before each test, so the files made and the documents opened
 * belong to that test alone. A writer is built over a dataset, configured through its setters, and
 * then either saved or saved and opened. The last tests cover the opening of the result and the
 * errors raised when the temporary folder can't be used.
 */
#include "ErrorLines.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "XlsxContents.h"
#include "data/ClientDataSet.h"
#include "data/FieldFormat.h"
#include "sheet/SpreadsheetError.h"
#include "sheet/SpreadsheetWriter.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Every file the writer makes goes to a temporary folder of the test's own.
class SpreadsheetExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        // Kept so that TearDown can put it back, since the environment belongs to the whole
        // process and later tests would see the change.
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // A null value means the variable was not set at all, so it is removed again instead of
        // being left behind empty.
        if (m_previousTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTmp);
    }

    TempDir m_tmp;
    QByteArray m_previousTmp;
};

// One field of each type a list shows, a hidden one among them.
void fillTyped(ClientDataSet &ds)
{
    // The order of the fields matters: the rows below are filled by position, and the tests derive
    // their column letters from it. A new field needs a value in the same place of each row.
    ds.addField({.name = QStringLiteral("id"), .type = FieldType::Integer, .displayLabel = QStringLiteral("Código")});
    ds.addField({.name = QStringLiteral("nome"), .type = FieldType::String, .size = 40, .displayLabel = QStringLiteral("Nome")});
    ds.addField({.name = QStringLiteral("oculto"), .type = FieldType::String, .size = 5, .visible = false});
    ds.addField({.name = QStringLiteral("dia"), .type = FieldType::Date, .displayLabel = QStringLiteral("Data")});
    ds.addField({.name = QStringLiteral("momento"), .type = FieldType::DateTime, .displayLabel = QStringLiteral("Momento")});
    ds.addField({.name = QStringLiteral("valor"), .type = FieldType::Float, .displayLabel = QStringLiteral("Valor")});
    ds.addField({.name = QStringLiteral("ativo"), .type = FieldType::Boolean, .displayLabel = QStringLiteral("Ativo")});
    // The value is stored as 14 characters without separators, and the mask supplies them for
    // display: 12345678000190 is shown as 12.345.678/0001-90.
    ds.addField({.name = QStringLiteral("cnpj"), .type = FieldType::String, .size = 14, .displayLabel = QStringLiteral("CNPJ"),
                 .editMask = QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99;0;1")});
    ds.createDataSet();
    // An empty QVariant stands for null. Rows two and three leave different fields null, so each
    // type but the key has a row without a value, the DateTime and the text fields included.
    const QList<QVariantList> rows{
        {1, QStringLiteral("Ana"), QStringLiteral("x"), QDate(2024, 2, 29), dateTimeValue(QDate(2019, 11, 3), QTime(0, 30)),
         1234.5, true, QStringLiteral("12345678000190")},
        {2, QStringLiteral("007"), QStringLiteral("y"), QVariant(), dateTimeValue(QDate(2020, 1, 10)), QVariant(), false, QVariant()},
        {3, QVariant(), QVariant(), QDate(1899, 12, 30), QVariant(), -0.25, QVariant(), QVariant()},
    };
    for (const QVariantList &row : rows) {
        ds.append();
        for (int i = 0; i < row.size(); ++i)
            ds.field(i).setValue(row.at(i));
        ds.post();
    }
    ds.mergeChangeLog();
}

// Builds the addresses of one row from its column letters: "ACE" and 8 give A8, C8 and E8.
QStringList rowAddresses(const QString &columns, int row)
{
    QStringList out;
    for (const QChar c : columns)
        out << c + QString::number(row);
    return out;
}

} // namespace

TEST_F(SpreadsheetExport, ListWindowLayoutHasHeaderCellsTitlesOnRowFiveAndDataFromRowSix)
{
    ClientDataSet ds;
    fillTyped(ds);
    const QString caption = QStringLiteral("Consulta de Estabelecimentos de Saúde");
    SpreadsheetWriter writer(ds);
    writer.setVisibleOnly(true);
    // The first 30 characters end inside "de", which gives the name ending in "d" that is checked
    // below.
    writer.setSheetName(caption.left(30));
    writer.setTitleRow(5);
    writer.setFirstDataRow(6);
    writer.addCell(QStringLiteral("A1"), QStringLiteral("ZIV - Zivalta"), 16, true);
    writer.addCell(QStringLiteral("E2"), QStringLiteral("Data/Hora: 05/03/2024 10:11:12"), 8);
    writer.addCell(QStringLiteral("A3"), caption, 12, true);

    const XlsxContents x(writer.save());

    EXPECT_EQ(x.sheetName(), QStringLiteral("Consulta de Estabelecimentos d"));
    // The hidden field is left out: seven columns, A to G.
    QStringList expected{QStringLiteral("A1"), QStringLiteral("E2"), QStringLiteral("A3")};
    // Null fields leave no cell. Row 7 has no date (C), value (E) or CNPJ (G), but its false in F
    // is still written. Row 8 has only the id, the date and the value, hence A, C and E.
    expected << rowAddresses(QStringLiteral("ABCDEFG"), 5) << rowAddresses(QStringLiteral("ABCDEFG"), 6)
             << rowAddresses(QStringLiteral("ABDF"), 7) << rowAddresses(QStringLiteral("ACE"), 8);
    EXPECT_EQ(x.addresses(), expected);

    // Only the cells added by hand carry a size of their own; titles and data are expected at 11
    // points and not bold.
    const struct
    {
        const char *address;
        QString value;
        double fontSize;
        bool bold;
    } cells[] = {
        {"A1", QStringLiteral("ZIV - Zivalta"), 16, true},
        {"E2", QStringLiteral("Data/Hora: 05/03/2024 10:11:12"), 8, false},
        {"A3", caption, 12, true},
        {"A5", QStringLiteral("Código"), 11, false},
        {"C5", QStringLiteral("Data"), 11, false},
        {"G5", QStringLiteral("CNPJ"), 11, false},
        {"A6", QStringLiteral("1"), 11, false},
        {"B6", QStringLiteral("Ana"), 11, false},
        {"A8", QStringLiteral("3"), 11, false},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.address);
        const auto cell = x.cell(QLatin1String(c.address));
        // The cell is read through the pointer operator next, so a missing one has to end the test
        // here.
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->value, c.value);
        EXPECT_EQ(cell->fontSize, c.fontSize);
        EXPECT_EQ(cell->bold, c.bold);
    }
}

// No title row or first data row is set here, so the data starts at row 1 and no field labels are
// written. The empty sheet name falls back to Planilha1.
TEST_F(SpreadsheetExport, ErrorListWritesBothFieldsFromRowOneWithoutTitlesAndFitsWidths)
{
    ClientDataSet ds;
    const QString longest = QStringLiteral("Plano 00123: a data de início de comercialização é posterior à data de fim");
    // The 300 characters of the last message exceed the 255 that a column can be wide, while the
    // numbers 1 to 3 need just one digit.
    fillErrorLines(ds, {QStringLiteral("Plano 001: sem nome"), longest, QString(300, QLatin1Char('x'))});
    SpreadsheetWriter writer(ds);
    writer.setSheetName(QString());

    const XlsxContents x(writer.save());

    EXPECT_EQ(x.sheetName(), QStringLiteral("Planilha1"));
    EXPECT_EQ(x.addresses(), rowAddresses(QStringLiteral("AB"), 1) + rowAddresses(QStringLiteral("AB"), 2)
                                 + rowAddresses(QStringLiteral("AB"), 3));
    EXPECT_EQ(x.cell(QStringLiteral("A2"))->value, QStringLiteral("2"));
    EXPECT_EQ(x.cell(QStringLiteral("B2"))->value, longest);
    // The number column fits its digits; the message column is as wide as a
    // sheet allows, since one message is longer than that.
    EXPECT_GT(x.columnWidth(1), 1);
    EXPECT_LT(x.columnWidth(1), 6);
    EXPECT_GE(x.columnWidth(2), 255);
    EXPECT_LT(x.columnWidth(2), 256);
}

TEST_F(SpreadsheetExport, CellsAreTypedByField)
{
    ClientDataSet ds;
    fillTyped(ds);
    SpreadsheetWriter writer(ds);
    // The list decides both which fields are exported and their order, so nome becomes column A
    // although id comes first in the dataset.
    writer.setFields({QStringLiteral("nome"), QStringLiteral("dia"), QStringLiteral("momento"), QStringLiteral("valor"),
                      QStringLiteral("ativo"), QStringLiteral("cnpj"), QStringLiteral("oculto")});

    const XlsxContents x(writer.save());

    // Dates are stored as days counted from 30/12/1899: 29/02/2024 is 45351. A time is the
    // fraction of a day, so half past midnight on 03/11/2019 is 43772 + 30/1440. The date that
    // would be day 0 is written as text instead.
    const struct
    {
        const char *address;
        const char *type; // nullptr: no cell
        QString value;
        QString numberFormat;
    } cells[] = {
        {"A1", "s", QStringLiteral("Ana"), {}},
        {"A2", "s", QStringLiteral("007"), {}}, // digits in a text field stay text
        {"A3", nullptr, {}, {}},                // null text: empty cell
        {"B1", "n", QStringLiteral("45351"), QStringLiteral("dd/mm/yyyy")},
        {"B2", nullptr, {}, {}},
        {"B3", "s", QStringLiteral("30/12/1899"), {}}, // before the sheet's first date
        {"C1", "n", QString::number(43772 + 30.0 / 1440, 'g', 17), QStringLiteral("dd/mm/yyyy hh:mm:ss")},
        {"C2", "n", QStringLiteral("43840"), QStringLiteral("dd/mm/yyyy")}, // midnight shows no time
        {"D1", "n", QStringLiteral("1234.5"), {}},
        {"D3", "n", QStringLiteral("-0.25"), {}},
        {"E1", "b", QStringLiteral("1"), {}},
        {"E2", "b", QStringLiteral("0"), {}},
        {"E3", nullptr, {}, {}},
        {"F1", "s", QStringLiteral("12.345.678/0001-90"), {}}, // as the grid shows it
        {"G1", "s", QStringLiteral("x"), {}},                  // named explicitly, so exported though hidden
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.address);
        const auto cell = x.cell(QLatin1String(c.address));
        // A null type marks a cell that must not exist, which differs from a cell with an empty
        // value.
        if (!c.type) {
            EXPECT_FALSE(cell);
            continue;
        }
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->type, QLatin1String(c.type));
        // Numbers are compared with a tolerance, because a fraction such as 30/1440 has no exact
        // decimal form and its last digits may be written differently.
        if (cell->type == u"n")
            EXPECT_NEAR(cell->value.toDouble(), c.value.toDouble(), 1e-9);
        else
            EXPECT_EQ(cell->value, c.value);
        EXPECT_EQ(cell->numberFormat, c.numberFormat);
    }
}

TEST_F(SpreadsheetExport, AnyCaptionBecomesAValidSheetName)
{
    // The limit is 31 characters, so "crítica dos " keeps its final space as the 31st. Thirty p's
    // followed by 's list are first cut to 31, which leaves the apostrophe last, and it is then
    // dropped. The caption with an apostrophe before its final x has 30 characters and passes
    // unchanged.
    const struct
    {
        QString caption;
        QString name;
    } cases[] = {
        {QStringLiteral("Planos Antigos"), QStringLiteral("Planos Antigos")},
        {QStringLiteral("Erros ocorridos na crítica dos dados"), QStringLiteral("Erros ocorridos na crítica dos ")},
        {QStringLiteral("Erros: [fase 1] a/b\\c?*"), QStringLiteral("Erros_ _fase 1_ a_b_c__")},
        {QStringLiteral("Linha\tdupla"), QStringLiteral("Linha_dupla")},
        {QStringLiteral("'Citação'"), QStringLiteral("Citação")},
        {QString(30, QLatin1Char('p')) + QStringLiteral("'s list"), QString(30, QLatin1Char('p'))}, // cut before the apostrophe
        {QStringLiteral("Vinte e nove caracteres aqui'x"), QStringLiteral("Vinte e nove caracteres aqui'x")},
        {QString(), QStringLiteral("Planilha1")},
        {QStringLiteral("   "), QStringLiteral("Planilha1")},
        {QStringLiteral("''"), QStringLiteral("Planilha1")},
    };
    ClientDataSet ds;
    fillErrorLines(ds, {QStringLiteral("um erro")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // The dataset is shared by the cases, but each gets a new writer, so no name carries over
        // from the case before.
        SpreadsheetWriter writer(ds);
        writer.setSheetName(c.caption);
        EXPECT_EQ(XlsxContents(writer.save()).sheetName(), c.name);
    }
}

TEST_F(SpreadsheetExport, EachExportIsANewFileInTheTemporaryFolderOpenedThroughThePresenter)
{
    ClientDataSet ds;
    fillErrorLines(ds, {QStringLiteral("um erro")});
    SpreadsheetWriter writer(ds);

    const QString first = writer.saveAndOpen();
    // The same writer is used twice on unchanged data, and the second call must still make a file
    // of its own instead of overwriting the first.
    const QString second = writer.saveAndOpen();

    EXPECT_NE(first, second);
    for (const QString &path : {first, second}) {
        // The temporary folder may be reached through a symbolic link, so its resolved path is
        // what the writer's result is compared with.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(m_tmp.path()).canonicalPath());
        EXPECT_TRUE(path.endsWith(QLatin1String(".xlsx")));
        EXPECT_EQ(XlsxContents(path).cell(QStringLiteral("B1"))->value, QStringLiteral("um erro"));
    }
    // SetUp emptied the presenter, so its list holds just these two paths, in the order they were
    // saved.
    EXPECT_EQ(TestPresenter::global().openedDocuments(), QStringList({first, second}));
}

TEST_F(SpreadsheetExport, MissingTemporaryFolderIsReportedAndNothingIsOpened)
{
    // An ordinary file used as the temporary folder: the path exists, but nothing can be created
    // below it.
    const QString notAFolder = m_tmp.write(QStringLiteral("arquivo"), "x");
    // The first folder was never made, and its message names no path. The second message names the
    // path twice, both filled by the single arg call.
    const struct
    {
        QString tmpdir;
        QString message;
    } cases[] = {
        {m_tmp.file(QStringLiteral("sumiu")),
         QStringLiteral("Não foi possível criar a planilha: a pasta temporária não existe.")},
        {notAFolder, QStringLiteral("Não foi possível criar a planilha na pasta \"%1\": a pasta \"%1\" não existe.\nDetalhe: ")
                         .arg(QFileInfo(notAFolder).canonicalFilePath())},
    };
    ClientDataSet ds;
    fillErrorLines(ds, {QStringLiteral("um erro")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tmpdir.toStdString());
        // Replaces the folder set in SetUp. TearDown still restores the value from before the
        // test, because that one was saved earlier.
        qputenv("TMPDIR", c.tmpdir.toLocal8Bit());
        SpreadsheetWriter writer(ds);
        try {
            writer.saveAndOpen();
            ADD_FAILURE() << "no error";
        } catch (const SpreadsheetError &e) {
            // Only the start is compared, since the text after "Detalhe: " is left open.
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(TestPresenter::global().openedDocuments().isEmpty());
    // The one file left is the one written at the start of the test, so the failed exports added
    // none beside it.
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("arquivo")});
}
