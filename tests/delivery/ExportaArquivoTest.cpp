/*
 * Runs the export engine against a temporary installation and compares the submission file it
 * writes, byte for byte where the format matters. The fixture builds a settings file, a program
 * database with one table and an application folder; a test then writes an encrypted definitions
 * file naming the entities and their queries. The engine decrypts that file to a working copy,
 * runs each query on the program database and writes header, rows and total. Failures come back as
 * DeliveryError and are compared by message, along with what is left on disk. Splitting,
 * formatting and type mapping are also tested directly on the table class, without any database.
 */
#include "DefinicoesTeste.h"
#include "DeliveryError.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "db/Connection.h"
#include "settings/InstallationSettings.h"
#include "uExportaArquivo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// One row of the definitions: entities are exported by rising ordem, whatever their place in the
// list, and nome is written in upper case in the output lines.
struct Entidade
{
    int ordem;
    QString nome;
    QString select;
};

// Makes an SQL literal by doubling the quotes inside, so a'b becomes 'a''b'. The text is taken by
// value because replace() changes it in place.
QString sqlTexto(QString texto)
{
    return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

class ExportaArquivo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        // The site address written here is the one the error for a missing definitions file must
        // quote.
        InstallationSettings::useFile(dir.write(QStringLiteral("instalacao.ini"),
                                                "[Instalacao]\nSenhaDefinicoesExportacao=ABC0123456789\n"
                                                "SitioZIV=http://ziv.teste\n"));
        QDir(dir.path()).mkpath(QStringLiteral("app"));
        // The columns cover the kinds the formatter tells apart. Rows 1 to 3 fill only id and
        // nome; tests that need other values add rows with negative or larger ids and select just
        // those.
        DefinicoesTeste::criarBanco(dir.file(QStringLiteral("duno.mdb")),
                                    {QStringLiteral("CREATE TABLE T (id INT, nome VARCHAR(60), valor DOUBLE, quando DATETIME, "
                                                    "memo TEXT, bruto BLOB, pequeno SMALLINT)"),
                                     QStringLiteral("INSERT INTO T (id, nome) VALUES (1, 'a'), (2, 'b'), (3, 'c')")});
        conexao.setDatabasePath(dir.file(QStringLiteral("duno.mdb")));
        conexao.open();
    }

    void TearDown() override
    {
        conexao.close();
        // The settings path outlasts the test, so it is cleared before the temporary folder it
        // points into disappears.
        InstallationSettings::useFile(QString());
    }

    // The closing slash matters: file names are appended directly, and the error messages quote
    // the folder with it.
    QString app() const { return dir.file(QStringLiteral("app")) + QLatin1Char('/'); }
    QString saida() const { return dir.file(QStringLiteral("PA1_teste.DUX")); }

    // ASSERT_TRUE needs a function returning void and leaves only this helper; after a failed
    // statement the calling test still goes on.
    void executarNoPrograma(const QString &comando)
    {
        QSqlQuery q(conexao.database());
        ASSERT_TRUE(q.exec(comando)) << comando.toStdString();
    }

    // Writes app/exptdefs.dat with the entities; a null version leaves
    // CONTROLE_VERSAO out, an empty one leaves it without rows.
    void definicoes(const QList<Entidade> &entidades, const QString &versao = QStringLiteral("007"),
                    const QByteArray &senha = DefinicoesTeste::Senha.toLatin1())
    {
        // SELECT is an SQL keyword, so the column name needs its brackets.
        QStringList comandos{QStringLiteral("CREATE TABLE ENTIDADE_EXPORTAVEL (ORDEM INTEGER, TABLENAME VARCHAR(60), "
                                            "ACAO VARCHAR(20), [SELECT] TEXT)")};
        // The order number is filled in first and the two texts together in one call. Filled one
        // after the other, a percent sign with a digit inside the name could be taken for the next
        // placeholder.
        for (const Entidade &e : entidades)
            comandos << QStringLiteral("INSERT INTO ENTIDADE_EXPORTAVEL VALUES (%1, %2, 'INCLUSAO', %3)")
                            .arg(e.ordem)
                            .arg(sqlTexto(e.nome), sqlTexto(e.select));
        if (!versao.isNull()) {
            comandos << QStringLiteral("CREATE TABLE CONTROLE_VERSAO (NUMERO_VERSAO VARCHAR(10))");
            if (!versao.isEmpty())
                comandos << QStringLiteral("INSERT INTO CONTROLE_VERSAO VALUES (%1)").arg(sqlTexto(versao));
        }
        // The file closes when f goes out of scope, so its bytes are on disk before the engine
        // opens them.
        QFile f(app() + QStringLiteral("exptdefs.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(DefinicoesTeste::cifrar(DefinicoesTeste::banco(comandos), senha));
    }

    // Returns an engine ready to run but not yet run, so a test can change a property first. It
    // keeps a pointer to the fixture's connection and must not outlive the fixture.
    TExportaArquivo motor()
    {
        TExportaArquivo exporta(app());
        exporta.Connection = &conexao;
        exporta.setPrefixo(QStringLiteral("PA"));
        exporta.HeaderArquivo = QStringLiteral("CAB<<VERSAO_EXPTDEFS>>FIM");
        exporta.NomeArquivo = saida();
        exporta.setNomeArquivoExptDefs(QStringLiteral("exptdefs.dat"));
        return exporta;
    }

    // The default single parameter does no harm to queries without a placeholder, since surplus
    // values are ignored. EXPECT is used because ASSERT cannot leave a function that returns a
    // value.
    QByteArray exportar(const QVariantList &parametros = {1})
    {
        TExportaArquivo exporta = motor();
        EXPECT_TRUE(exporta.Executar(parametros));
        return conteudo();
    }

    // A file that cannot be opened and an empty one both give an empty array; tests that need the
    // difference ask QFile::exists.
    QByteArray conteudo() const
    {
        QFile f(saida());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Only DeliveryError is turned into text. Another kind of exception passes through and fails
    // the test, and the fixed text marks an action that raised nothing.
    QString mensagemDe(const std::function<void()> &acao)
    {
        try {
            acao();
        } catch (const DeliveryError &erro) {
            return erro.message();
        }
        return QStringLiteral("(nenhum erro)");
    }

    // Declared before the connection, so the folder is removed only after the connection object is
    // gone.
    TempDir dir;
    Connection conexao{QStringLiteral("exporta-teste")};
};

} // namespace

TEST_F(ExportaArquivo, EnvelopeCountsHeaderRowsAndTotalButNotEntityLines)
{
    // The entity with order 2 is listed first but has no rows, so it leaves no opening or closing
    // line. The total is 5: the header, three rows and the total line itself. That last line has
    // no line break.
    definicoes({{2, QStringLiteral("Vazia"), QStringLiteral("SELECT id FROM T WHERE id > 100")},
                {1, QStringLiteral("Itens"), QStringLiteral("SELECT id, nome FROM T ORDER BY id")}});
    EXPECT_EQ(exportar(), QByteArray("PA1CAB007FIM\r\n"
                                     "PA2@ITENS (INCLUSAO) id|nome\r\n"
                                     "PA31|a\r\nPA32|b\r\nPA33|c\r\n"
                                     "PA2#ITENS|3\r\n"
                                     "PA9|TOTAL|5"));
    EXPECT_FALSE(QFile::exists(app() + QStringLiteral("exptdefs.mdb"))) << "the working copy is deleted";
}

TEST_F(ExportaArquivo, NoEntitiesGiveTwoLinesAndTheFileIsRecreated)
{
    QFile velho(saida());
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    // The old text is longer than the new file, so overwriting without truncating would leave its
    // tail behind.
    velho.write("conteúdo anterior que não pode sobrar\r\n");
    velho.close();
    definicoes({});
    EXPECT_EQ(exportar(), QByteArray("PA1CAB007FIM\r\nPA9|TOTAL|2"));
}

TEST_F(ExportaArquivo, VersionTagIsReplacedOnceInAnyCase)
{
    struct Caso
    {
        const char *header;
        QString versao;
        const char *primeiraLinha;
    };
    // In order: a header without the tag stays as it is, a second tag is left alone, case is
    // ignored, and the version is trimmed. Without the version table the number is 1; with the
    // table but no rows it is empty.
    const Caso casos[] = {
        {"SEM ETIQUETA", QStringLiteral("007"), "PA1SEM ETIQUETA"},
        {"A<<VERSAO_EXPTDEFS>>B<<VERSAO_EXPTDEFS>>", QStringLiteral("007"), "PA1A007B<<VERSAO_EXPTDEFS>>"},
        {"x<<versao_Exptdefs>>y", QStringLiteral("007"), "PA1x007y"},
        {"x<<VERSAO_EXPTDEFS>>y", QStringLiteral("  12  "), "PA1x12y"},
        {"x<<VERSAO_EXPTDEFS>>y", QString(), "PA1x1y"},
        {"x<<VERSAO_EXPTDEFS>>y", QStringLiteral(""), "PA1xy"},
    };
    for (const Caso &c : casos) {
        definicoes({}, c.versao);
        TExportaArquivo exporta = motor();
        exporta.HeaderArquivo = QString::fromLatin1(c.header);
        exporta.Executar({1});
        // Lines end in CR LF, so cutting at the first CR gives the header line alone.
        EXPECT_EQ(conteudo().split('\r').first(), QByteArray(c.primeiraLinha)) << c.header;
    }
}

TEST_F(ExportaArquivo, ValuesFollowTheFixedFormatsOfTheirColumnKinds)
{
    // The bar in nome becomes a space, 2.5 gains a second decimal and the date loses its time. The
    // two CR LF pairs in memo shrink to three spaces, because an LF followed by a CR counts as one
    // break. The bar in the blob stays, since bruto is not a text column. The accented letters
    // leave as single bytes.
    executarNoPrograma(QStringLiteral("INSERT INTO T VALUES (-7, 'ação|x', 2.5, '2004-03-05 14:30:00', "
                                      "'l1' || char(13,10,13,10) || 'l2', CAST('x|y' AS BLOB), 12)"));
    executarNoPrograma(QStringLiteral("INSERT INTO T (id, valor) VALUES (-8, -3)"));
    // The computed column dobro has no declared type in SQLite, yet its fractional values still
    // take two decimals: 2.5 * 2 gives 5.00.
    definicoes({{1, QStringLiteral("tipos"),
                 QStringLiteral("SELECT id, nome, valor, quando, memo, bruto, pequeno, valor * 2 AS dobro "
                                "FROM T WHERE id < 0 ORDER BY id DESC")}});
    const QByteArray arquivo = exportar();

    const QList<QByteArray> linhas = arquivo.split('\n');
    // Splitting at LF gives header, opening line, two rows, closing line and total. Every piece
    // but the last keeps its CR, hence the \r in the expected texts.
    ASSERT_EQ(linhas.size(), 6) << arquivo.constData();
    EXPECT_EQ(linhas[1], "PA2@TIPOS (INCLUSAO) id|nome|valor|quando|memo|bruto|pequeno|dobro\r");
    EXPECT_EQ(linhas[2], QByteArray("PA3-7|a\xE7\xE3o x|2.50|05/03/2004|l1   l2|x|y|12|5.00\r"));
    EXPECT_EQ(linhas[3], "PA3-8||-3.00|||||-6.00\r") << "nulls are empty";
    // The decimals above are written with a point although the default locale uses a comma, so the
    // engine must neither depend on that locale nor change it.
    EXPECT_EQ(QLocale().decimalPoint(), ",") << "the user's number format is left as it was";
}

// Plain texts and whole numbers are written from the engine's values as they
// stand; anything else in them takes the formatting above.
TEST_F(ExportaArquivo, PlainTextsAndWholeNumbersAreWrittenAsStored)
{
    // The first id needs the full 64-bit range; a detour through double would lose its last
    // digits. A tab is not a line break and stays, and an empty text gives an empty field. Rising
    // order puts -3 before -2 in the output.
    executarNoPrograma(QStringLiteral("INSERT INTO T (id, nome, pequeno) VALUES (-9223372036854775807, "
                                      "'Plano ~simples 1', 0), (-2, 'tab' || char(9) || 'x', -1), (-3, '', 7)"));
    definicoes({{1, QStringLiteral("simples"),
                 QStringLiteral("SELECT id, nome, pequeno, nome || '!' AS exclamado, pequeno + 1 AS seguinte, "
                                "CAST(pequeno AS TEXT) AS texto FROM T WHERE id < -1 ORDER BY id")}});
    const QList<QByteArray> linhas = exportar().split('\n');

    ASSERT_EQ(linhas.size(), 7);
    EXPECT_EQ(linhas[2], "PA3-9223372036854775807|Plano ~simples 1|0|Plano ~simples 1!|1|0\r");
    EXPECT_EQ(linhas[3], "PA3-3||7|!|8|7\r");
    EXPECT_EQ(linhas[4], "PA3-2|tab\tx|-1|tab\tx!|0|-1\r");
}

// Texts are looked over eight bytes at a time, accented letters written as
// their one byte: a bar, a line break or a sign outside Latin-1 anywhere in a
// text still takes the formatting.
TEST_F(ExportaArquivo, LongTextsAreFormattedWhereverTheirSpecialCharacterIs)
{
    // The special character moves around on purpose: index 11 in the second group of eight, index
    // 8 just past the first group, index 2 inside the first. The braces sit on either side of the
    // bar in ASCII and must stay, so a loose range test would fail. The euro sign lies outside
    // Latin-1 but has the byte 0x80 in Windows-1252, whereas U+0085 has none and becomes a
    // question mark.
    executarNoPrograma(QStringLiteral("INSERT INTO T (id, nome) VALUES (-1, 'abcdefghijk|mnopq'), (-2, 'abcdefgh|'), "
                                      "(-3, 'ab' || char(13) || 'defghijklmnopq'), (-4, 'abcdefghijklmné'), "
                                      "(-5, 'abcdefghijklmnop~}{ '), (-6, 'Cláusula de carência ± ÿ' || char(160)), "
                                      "(-7, 'preço € ação'), (-8, 'ã|x'), (-9, 'ã' || char(133))"));
    definicoes({{1, QStringLiteral("textos"), QStringLiteral("SELECT nome FROM T WHERE id < 0 ORDER BY id DESC")}});
    const QList<QByteArray> linhas = exportar().split('\n');

    ASSERT_EQ(linhas.size(), 13);
    EXPECT_EQ(linhas[2], "PA3abcdefghijk mnopq\r");
    EXPECT_EQ(linhas[3], "PA3abcdefgh \r");
    EXPECT_EQ(linhas[4], "PA3ab defghijklmnopq\r");
    EXPECT_EQ(linhas[5], "PA3abcdefghijklmn\xE9\r");
    EXPECT_EQ(linhas[6], "PA3abcdefghijklmnop~}{ \r");
    EXPECT_EQ(linhas[7], "PA3Cl\xE1usula de car\xEAncia \xB1 \xFF\xA0\r");
    EXPECT_EQ(linhas[8], "PA3pre\xE7o \x80 a\xE7\xE3o\r");
    EXPECT_EQ(linhas[9], "PA3\xE3 x\r");
    EXPECT_EQ(linhas[10], "PA3\xE3?\r") << "a control of the 0x80 row has no byte of its own";
}

TEST_F(ExportaArquivo, LongRecordBecomesFragmentsThatReassemble)
{
    // The prefix PA3, the id and the bar take 5 characters, so 1945 letters fill a line of exactly
    // 1950 and 1946 go one over.
    const QString nome(1946, QLatin1Char('n'));
    executarNoPrograma(QStringLiteral("INSERT INTO T (id, nome) VALUES (9, '%1'), (8, '%2')").arg(nome, nome.left(1945)));
    definicoes({{1, QStringLiteral("Longo"), QStringLiteral("SELECT id, nome FROM T WHERE id >= 8 ORDER BY id")}});
    const QList<QByteArray> linhas = exportar().split('\n');

    ASSERT_EQ(linhas.size(), 7);
    EXPECT_EQ(linhas[2].size(), 1950 + 1) << "1950 characters are written whole";
    // The first fragment is also 1950 long: 3 for the prefix, 14 for the mark and 1933 of data,
    // which is "9|" and 1931 letters. The other 15 letters follow behind a second mark, on a line
    // without the prefix.
    EXPECT_EQ(linhas[3], "PA3<#frac(0102)#>9|" + QByteArray(1931, 'n') + "\r");
    EXPECT_EQ(linhas[4], "<#frac(0202)#>" + QByteArray(15, 'n') + "\r");
    EXPECT_EQ(linhas[5], "PA2#LONGO|2\r");
    EXPECT_EQ(linhas[6], "PA9|TOTAL|4") << "a fragmented row counts once";
}

TEST(TTabelaFragmentos, FragmentCountCoversTheDataWithoutAnEmptyLine)
{
    struct Caso
    {
        qsizetype dados;
        int fragmentos;
        int tamanhoUltimo;
    };
    // A line holds 1950 characters with its prefix, so 1947 of data fit whole. Once split, the
    // first fragment carries 1933 and the following ones up to 1950 each, their mark not counted.
    // Data of 1933 + 1950 therefore ends exactly on the second line, without an empty third; one
    // more character opens it. In the last case 1 + 99 + 1 fragments make 101, and both numbers in
    // the final mark have three digits, so it grows from 14 to 16 characters.
    const Caso casos[] = {{1947, 1, 1950}, {1948, 2, 14 + 15}, {1933 + 1950, 2, 1964},
                          {1933 + 1951, 3, 14 + 1}, {1933 + 1950 * 99 + 1, 101, 16 + 1}};
    for (const Caso &c : casos) {
        QString dados;
        // Letters that cycle make a character lost or repeated at a cut show up in the comparison
        // of the reassembled text.
        for (qsizetype i = 0; i < c.dados; ++i)
            dados += QChar(static_cast<char16_t>('a' + i % 26));
        const QStringList linhas = TTabela::LinhasRegistro(QStringLiteral("PA3") + dados, QStringLiteral("PA"));
        ASSERT_EQ(linhas.size(), c.fragmentos) << c.dados;
        EXPECT_EQ(linhas.last().size(), c.tamanhoUltimo) << c.dados;
        // A record that fits has no mark, so there is nothing to reassemble.
        if (c.fragmentos == 1)
            continue;
        // From 100 fragments on, the total takes three digits and the first mark is one character
        // longer, so the length checked here holds only below that.
        if (c.fragmentos < 100) {
            EXPECT_EQ(linhas.first().size(), 1950);
        }
        const QString total = QStringLiteral("%1").arg(c.fragmentos, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("PA3<#frac(01") + total + QStringLiteral(")#>")));
        // Skips 3 characters of prefix, 9 of "<#frac(01", the digits of the total and 3 of ")#>";
        // what remains is data.
        QString remontado = linhas.first().mid(3 + 9 + total.size() + 3);
        for (int n = 2; n <= c.fragmentos; ++n) {
            const QString marca = QStringLiteral("<#frac(%1%2)#>").arg(n, 2, 10, QLatin1Char('0')).arg(total);
            ASSERT_TRUE(linhas[n - 1].startsWith(marca)) << c.dados << " fragment " << n;
            remontado += linhas[n - 1].mid(marca.size());
        }
        EXPECT_EQ(remontado, dados);
    }
}

TEST(TTabelaFormatarValor, LineBreaksBarsNumbersAndDates)
{
    struct Caso
    {
        QVariant valor;
        TTipoValor tipo;
        const char *esperado;
    };
    // An LF followed by a CR makes one space, but a CR followed by an LF makes two, so "\r\n\r\n"
    // gives three: CR, LF CR, LF. Bars turn into spaces for each kind shown here with one except
    // Outro. A text under Fracionario is formatted as a number if it reads as one, otherwise as
    // text. A value that rounds to zero loses its minus sign, as -0.001 shows.
    const Caso casos[] = {
        {QVariant(), TTipoValor::Texto, ""},
        {QStringLiteral("a\n\rb"), TTipoValor::Texto, "a b"},
        {QStringLiteral("a\r\nb"), TTipoValor::Texto, "a  b"},
        {QStringLiteral("a\r\n\r\nb"), TTipoValor::Texto, "a   b"},
        {QStringLiteral("a\rb\nc"), TTipoValor::Texto, "a b c"},
        {QStringLiteral("a|b|"), TTipoValor::Texto, "a b "},
        {QStringLiteral("a|b"), TTipoValor::Outro, "a|b"},
        {QStringLiteral("1|2"), TTipoValor::Inteiro, "1 2"},
        {qlonglong(-42), TTipoValor::Inteiro, "-42"},
        {1234.5, TTipoValor::Fracionario, "1234.50"},
        {0.0, TTipoValor::Fracionario, "0.00"},
        {-3, TTipoValor::Fracionario, "-3.00"},
        {-0.001, TTipoValor::Fracionario, "0.00"},
        {2.005e6, TTipoValor::Fracionario, "2005000.00"},
        {QStringLiteral("2.5"), TTipoValor::Fracionario, "2.50"},
        {QStringLiteral("x|y"), TTipoValor::Fracionario, "x y"},
        {QStringLiteral("7"), TTipoValor::Inteiro, "7"},
        {3, TTipoValor::Texto, "3"},
        {QDateTime(QDate(2004, 3, 5), QTime(14, 30)), TTipoValor::Data, "05/03/2004"},
        {QStringLiteral("1899-12-30"), TTipoValor::Data, "30/12/1899"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TTabela::FormatarValor(c.valor, c.tipo), QString::fromLatin1(c.esperado)) << c.esperado;
}

TEST(TTabelaFormatarValor, DeclaredTypesMapToKinds)
{
    // A length in brackets and the case of the name do not matter. BLOB and BOOLEAN fall to Outro,
    // the kind whose bars are kept.
    const std::pair<const char *, TTipoValor> casos[] = {
        {"VARCHAR(60)", TTipoValor::Texto},    {"TEXT", TTipoValor::Texto},        {"INT", TTipoValor::Inteiro},
        {"SMALLINT", TTipoValor::Inteiro},     {"INTEGER", TTipoValor::Inteiro},   {"DOUBLE", TTipoValor::Fracionario},
        {"currency", TTipoValor::Fracionario}, {"DATETIME", TTipoValor::Data},     {"DATE", TTipoValor::Data},
        {"BLOB", TTipoValor::Outro},           {"BOOLEAN", TTipoValor::Outro},
    };
    for (const auto &[declarado, tipo] : casos)
        EXPECT_EQ(TTabela::TipoDeclarado(QString::fromLatin1(declarado)), tipo) << declarado;
}

TEST_F(ExportaArquivo, ParametersGoByPosition)
{
    // The queries have two, one and no placeholders but share one parameter list, each reading it
    // from the start. With {2}, the second placeholder of Dois is null, so its condition holds and
    // ids 2 and 3 come out; with {3, 99} it is not null, and Dois vanishes from the file.
    definicoes({{1, QStringLiteral("Dois"), QStringLiteral("SELECT id FROM T WHERE id >= ? AND ? IS NULL ORDER BY id")},
                {2, QStringLiteral("Um"), QStringLiteral("SELECT id FROM T WHERE id = ?")},
                {3, QStringLiteral("Nenhum"), QStringLiteral("SELECT id FROM T WHERE id = 1")}});
    EXPECT_EQ(exportar({2}), QByteArray("PA1CAB007FIM\r\n"
                                        "PA2@DOIS (INCLUSAO) id\r\nPA32\r\nPA33\r\nPA2#DOIS|2\r\n"
                                        "PA2@UM (INCLUSAO) id\r\nPA32\r\nPA2#UM|1\r\n"
                                        "PA2@NENHUM (INCLUSAO) id\r\nPA31\r\nPA2#NENHUM|1\r\n"
                                        "PA9|TOTAL|6"))
        << "an unset second parameter is null";
    EXPECT_EQ(exportar({3, 99}), QByteArray("PA1CAB007FIM\r\n"
                                            "PA2@UM (INCLUSAO) id\r\nPA33\r\nPA2#UM|1\r\n"
                                            "PA2@NENHUM (INCLUSAO) id\r\nPA31\r\nPA2#NENHUM|1\r\n"
                                            "PA9|TOTAL|4"))
        << "each value goes to its position; the extra one is ignored";
}

TEST_F(ExportaArquivo, PropertiesRefuseBadValuesAndKeepTheOldOnes)
{
    TExportaArquivo exporta(app());
    // The spaces are trimmed before the length is judged: five characters are given and two are
    // kept.
    exporta.setPrefixo(QStringLiteral("  PA "));
    EXPECT_EQ(exporta.Prefixo(), "PA");
    EXPECT_EQ(mensagemDe([&] { exporta.setPrefixo(QStringLiteral("PAX")); }),
              "O Prefixo do arquivo deve ter no máximo 2 caracteres.");
    EXPECT_EQ(exporta.Prefixo(), "PA");

    exporta.setNomeArquivoExptDefs(QStringLiteral("exptdefs.dat"));
    // An absolute path and a relative one are refused alike. The name set before must survive both
    // attempts.
    for (const char *comCaminho : {"/opt/duno/exptdefs.dat", "dados/exptdefs.dat"}) {
        EXPECT_EQ(mensagemDe([&] { exporta.setNomeArquivoExptDefs(QString::fromLatin1(comCaminho)); }),
                  "Informar apenas o nome do arquivo. O caminho padrão é o diretório da aplicação \r"
                  "e não deve ser informado nesta propriedade.");
        EXPECT_EQ(exporta.NomeArquivoExptDefs(), "exptdefs.dat");
    }
}

TEST_F(ExportaArquivo, MissingDefinitionsFileGivesTheAccessErrorAndNoOutput)
{
    // No definitions were written, so the run stops at its first input. The submission file must
    // not exist afterwards, not even empty.
    TExportaArquivo exporta = motor();
    EXPECT_EQ(mensagemDe([&] { exporta.Executar({1}); }),
              QStringLiteral("Erro ao acessar arquivo \"exptdefs.dat\", que faz parte da instalação deste aplicativo.\r"
                             "Obtenha este arquivo no site da ZIV <http://ziv.teste>, copie-o para o diretório desta "
                             "aplicação \re tente novamente. Verifique também os privilégios de acesso na pasta \"")
                  + app() + QStringLiteral("\"."));
    EXPECT_FALSE(QFile::exists(saida()));
    EXPECT_FALSE(QFile::exists(app() + QStringLiteral("exptdefs.mdb")));
}

TEST_F(ExportaArquivo, DefinitionsThatAreNoDatabaseGiveTheConnectionErrorAndLeaveNoWorkingCopy)
{
    // The working copy lies in a folder of its own, which only this user
    // can read and which goes with the run.
    const QRegularExpression conexao(
        QStringLiteral("^Impossível conectar-se ao arquivo \"%1/[^/\"]+/exptdefs\\.mdb\"\\. Verifique os privilégios de "
                       "acesso na \rpasta \"%2\" \\(pasta da aplicação\\)\r e se há espaço disponível no disco\\.$")
            .arg(QRegularExpression::escape(QDir::tempPath()), QRegularExpression::escape(app())));
    struct Caso
    {
        const char *nome;
        QByteArray conteudo;
    };
    // A wrong password turns the bytes into noise, and the other two contents are too short to
    // hold a database. The three cases must end in the same connection error.
    const Caso casos[] = {
        {"another password", DefinicoesTeste::cifrar(DefinicoesTeste::banco({}), "XYZ9876543210")},
        {"empty", QByteArray()},
        {"header byte only", QByteArray("x")},
    };
    for (const Caso &c : casos) {
        dir.write(QStringLiteral("app/exptdefs.dat"), c.conteudo);
        TExportaArquivo exporta = motor();
        const QString mensagem = mensagemDe([&] { exporta.Executar({1}); });
        EXPECT_TRUE(conexao.match(mensagem).hasMatch()) << c.nome << ": " << mensagem.toStdString();
        // The text between the first pair of quotes is the path of the working copy, which must be
        // gone by the time the error arrives.
        EXPECT_FALSE(QFileInfo::exists(mensagem.section(QLatin1Char('"'), 1, 1))) << c.nome;
        EXPECT_FALSE(QFile::exists(app() + QStringLiteral("exptdefs.mdb"))) << c.nome;
        EXPECT_FALSE(QFile::exists(saida())) << c.nome;
    }
}

TEST_F(ExportaArquivo, EngineErrorsComeInPortugueseWithTheEngineTextAsDetail)
{
    // The query is valid SQL but its table is missing from the program database. The message
    // quotes the entity name as defined, not in upper case.
    definicoes({{1, QStringLiteral("Ruim"), QStringLiteral("SELECT nada FROM TabelaQueNaoExiste")}});
    EXPECT_EQ(mensagemDe([&] { motor().Executar({1}); }),
              "Não foi possível consultar os dados da entidade \"Ruim\" das definições de exportação.\n"
              "Detalhe: no such table: TabelaQueNaoExiste");
    EXPECT_FALSE(QFile::exists(app() + QStringLiteral("exptdefs.mdb")));

    // This database opens properly but lacks the table of entities, so the failure belongs to
    // reading the definitions and the message names their file instead of an entity.
    dir.write(QStringLiteral("app/exptdefs.dat"),
              DefinicoesTeste::cifrar(DefinicoesTeste::banco({QStringLiteral("CREATE TABLE CONTROLE_VERSAO (N INT)")}),
                                      DefinicoesTeste::Senha.toLatin1()));
    EXPECT_EQ(mensagemDe([&] { motor().Executar({1}); }),
              "Não foi possível ler as definições de exportação do arquivo \"exptdefs.dat\".\n"
              "Detalhe: no such table: ENTIDADE_EXPORTAVEL");
    EXPECT_FALSE(QFile::exists(app() + QStringLiteral("exptdefs.mdb")));
}

TEST_F(ExportaArquivo, AWriteTheSystemRefusesIsNamedWithItsCauseAndLeavesNoFile)
{
    // Files may not grow past 16 KB while the engine runs: the definitions
    // fit, the submission file does not.
    ASSERT_TRUE(QSqlQuery(conexao.database())
                    .exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 10 UNION ALL SELECT x + 1 FROM n WHERE x < 3010) "
                                         "INSERT INTO T (id, nome) SELECT x, 'nome número ' || x FROM n")));
    definicoes({{1, QStringLiteral("Planos"), QStringLiteral("SELECT id, nome FROM T")}});
    TExportaArquivo exporta = motor();
    // By default SIGXFSZ ends the process when a file passes its size limit. Ignored, the write
    // fails with an error that the engine can report.
    const auto tratadorAnterior = std::signal(SIGXFSZ, SIG_IGN);
    rlimit anterior{};
    getrlimit(RLIMIT_FSIZE, &anterior);
    // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again,
    // so that one is passed on unchanged and the restore below can succeed.
    const rlimit limite{16384, anterior.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limite);
    const QString mensagem = mensagemDe([&] { exporta.Executar({1}); });
    setrlimit(RLIMIT_FSIZE, &anterior);
    std::signal(SIGXFSZ, tratadorAnterior);
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") + saida()
                                    + QStringLiteral("\": o arquivo excede o tamanho máximo permitido.\nDetalhe: ")))
        << mensagem.toStdString();
    // The trailing asterisk also catches a temporary file whose name starts with that of the
    // submission file.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("PA1_teste.DUX*")}, QDir::Files), QStringList())
        << "nothing under the file's name or beside it";
}

TEST_F(ExportaArquivo, WithoutReplacingAnExistingFileIsRefusedAndKeptAsItWas)
{
    definicoes({});
    dir.write(QStringLiteral("PA1_teste.DUX"), "o arquivo de outra geração");
    TExportaArquivo exporta = motor();
    // Replacing is what happens when this is left alone, as the test with no entities relies on,
    // so it has to be switched off here.
    exporta.SubstituirArquivo = false;
    EXPECT_EQ(mensagemDe([&] { exporta.Executar({1}); }),
              QStringLiteral("O arquivo \"") + saida() + QStringLiteral("\" já existe e não foi substituído."));
    EXPECT_EQ(conteudo(), "o arquivo de outra geração");
    // Exactly one match means that the old file is still there and that no partial one was left
    // next to it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("PA1_teste.DUX*")}, QDir::Files),
              QStringList{QStringLiteral("PA1_teste.DUX")});
}
