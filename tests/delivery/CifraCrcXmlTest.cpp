/*
 * Checks the Blowfish cipher and its text form, the CRC-32 of a file with its progress events, and
 * the collector of XML element text. Inputs are bytes in memory or small files in a temporary
 * folder, and results are compared with fixed values or, for the text form, with letters rebuilt
 * from the raw cipher. The installation settings and the presenter are global, so the tests that
 * use them switch the settings back or reset the presenter first.
 */
#include "BlowfishJUX.h"
#include "Crc_32.h"
#include "DeliveryError.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UUtilXML.h"
#include "settings/InstallationSettings.h"

#include <gtest/gtest.h>

TEST(BlowfishJUX, MatchesThePublishedTestVectors)
{
    // Key, plain and cipher text are written in hex, but tamanhoChave counts bytes of the decoded
    // key, not hex digits.
    struct Vetor
    {
        const char *chave;
        int tamanhoChave;
        const char *claro;
        const char *cifrado;
    };
    // Eric Young's Blowfish vectors: fixed 8-byte keys and the variable-key set.
    const char *chaveVariavel = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
    const Vetor vetores[] = {
        {"0000000000000000", 8, "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", 8, "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", 8, "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", 8, "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", 8, "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {chaveVariavel, 1, "FEDCBA9876543210", "F9AD597C49DB005E"},
        {chaveVariavel, 3, "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
        {chaveVariavel, 24, "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const Vetor &v : vetores) {
        // Cuts the key after decoding: length 1 gives F0, length 3 gives F0E1D2, and 24 uses all
        // 48 digits of the variable key.
        const QByteArray chave = QByteArray::fromHex(v.chave).left(v.tamanhoChave);
        const TBlowfishJUX blowfish(chave);
        // toHex writes small letters, and the table holds capitals.
        EXPECT_EQ(blowfish.Cifrar(QByteArray::fromHex(v.claro)).toHex().toUpper(), QByteArray(v.cifrado))
            << v.chave << "/" << v.tamanhoChave;
    }
}

TEST(BlowfishJUX, PadsWithNulBytesAndEnciphersBlocksIndependently)
{
    const TBlowfishJUX blowfish(QByteArray::fromHex("0000000000000000"));
    // Empty input gives empty output. No block of padding is added.
    EXPECT_TRUE(blowfish.Cifrar(QByteArray()).isEmpty());
    const QByteArray umBloco = blowfish.Cifrar(QByteArray(8, '\0'));
    EXPECT_EQ(umBloco.toHex().toUpper(), "4EF997456198DD78");
    // One NUL and eight NULs encipher alike, so the original length cannot be told from the
    // result.
    EXPECT_EQ(blowfish.Cifrar(QByteArray(1, '\0')), umBloco) << "one byte is padded to a whole block of NULs";
    EXPECT_EQ(blowfish.Cifrar(QByteArray(16, '\0')), umBloco + umBloco) << "no chaining between blocks";
}

TEST(BlowfishJUX, RefusesKeysOutsideOneTo56Bytes)
{
    // The two lengths just outside the range; 56, the longest key allowed, is tried after the
    // loop.
    for (const int tamanho : {0, 57}) {
        try {
            TBlowfishJUX blowfish(QByteArray(tamanho, 'K'));
            ADD_FAILURE() << tamanho << " accepted";
        } catch (const DeliveryError &erro) {
            EXPECT_EQ(erro.message(), "Blowfish: Key must be between 1 and 56 bytes long");
        }
    }
    EXPECT_NO_THROW(TBlowfishJUX(QByteArray(56, 'K')));
}

TEST(CifrarTexto, WritesTwoCapitalsPerByteOfThePaddedText)
{
    TempDir dir;
    // CifrarTexto takes no key argument. It finds the key in the installation settings, which is
    // why they are pointed at this file.
    InstallationSettings::useFile(dir.write(QStringLiteral("instalacao.ini"), "[Instalacao]\nChaveJUX=ABCDEFGHIJKLMNOP\n"));
    const QString oito = CifrarTexto(QStringLiteral("12345678"));
    const QString nove = CifrarTexto(QStringLiteral("123456789"));
    // Both texts must be made before this call, since it takes the test key away again.
    InstallationSettings::useFile(QString());

    // Eight bytes fill one block, and each byte becomes two letters, hence 16. Nine bytes are
    // padded to 16 and give 32.
    EXPECT_EQ(oito.size(), 16);
    EXPECT_EQ(nove.size(), 32);
    EXPECT_EQ(nove.left(16), oito) << "the first block does not depend on the second";
    for (const QChar c : nove)
        EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('P')) << c.toLatin1();

    // Low four bits first: the enciphered bytes, read back from the letters.
    const QByteArray cifrado = TBlowfishJUX("ABCDEFGHIJKLMNOP").Cifrar("12345678");
    QString esperado;
    for (const char c : cifrado) {
        // char may be signed, and then the shift below would give a negative number for bytes from
        // 0x80 up. Example: 0x2F has low half 15 and high half 2 and is written PC.
        const auto b = static_cast<unsigned char>(c);
        esperado += QChar('A' + (b & 0xF));
        esperado += QChar('A' + (b >> 4));
    }
    EXPECT_EQ(oito, esperado);
}

class Crc32 : public ::testing::Test
{
protected:
    void SetUp() override { TestPresenter::global().reset(); }
    TempDir dir;
};

TEST_F(Crc32, StandardCheckValueOfAKnownFile)
{
    TCrc32 crc;
    crc.Crc32FileName = dir.write(QStringLiteral("check.txt"), "123456789");
    EXPECT_EQ(crc.Calcular(), 0xCBF43926u);
    EXPECT_EQ(crc.CalcularTexto(), "CBF43926");

    crc.Crc32FileName = dir.write(QStringLiteral("33.txt"), "33");
    EXPECT_EQ(crc.CalcularTexto(), "0A6216D9") << "eight digits, leading zeros kept";
}

TEST_F(Crc32, MissingFileGivesZeroAndTheBoxOnlyWhenAsked)
{
    TCrc32 crc;
    // No box appears unless WindowOnError is set. Zero alone does not prove that the file is
    // missing, as the CRC-32 of no bytes is zero too.
    crc.Crc32FileName = dir.file(QStringLiteral("falta.DUX"));
    EXPECT_EQ(crc.CalcularTexto(), "00000000");
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    crc.WindowOnError = true;
    EXPECT_EQ(crc.Calcular(), 0u);
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    const auto &m = TestPresenter::global().messages().first();
    EXPECT_EQ(m.text, QStringLiteral("File ") + crc.Crc32FileName + QStringLiteral(" does not exist."));
    EXPECT_EQ(m.type, MsgDlgType::Error);
    EXPECT_EQ(m.buttons, MsgDlgButtons(MsgDlgBtn::Abort));
}

TEST_F(Crc32, ProgressStartsAtZeroAdvancesByTheStepAndEndsAtHundred)
{
    TCrc32 crc;
    // Twenty blocks make one block 5 percent of the file, so a step of 25 has to hold back the
    // events of several blocks.
    crc.Crc32FileName = dir.write(QStringLiteral("grande.bin"), QByteArray(20 * TCrc32::TamanhoBloco, 'x'));
    crc.ProgressStep = 25;
    QList<int> eventos;
    crc.OnProgress = [&](int p) { eventos << p; };
    crc.Calcular();

    // An assertion rather than an expectation, because first and last may not be called on an
    // empty list.
    ASSERT_GE(eventos.size(), 3);
    EXPECT_EQ(eventos.first(), 0);
    EXPECT_EQ(eventos.last(), 100);
    // Stops before the last event, since the closing 100 may come sooner than a full step: 0, 30,
    // 60, 90, 100 passes although its last gap is 10.
    for (int i = 1; i + 1 < eventos.size(); ++i)
        EXPECT_GE(eventos[i] - eventos[i - 1], 25) << "event " << i;

    eventos.clear();
    // A step of zero silences the callback completely, the opening 0 and the closing 100 included.
    crc.ProgressStep = 0;
    crc.Calcular();
    EXPECT_TRUE(eventos.isEmpty());
}

TEST(UtilXML, JoinsTheTextBelowEveryElementOfTheTag)
{
    TempDir dir;
    TUtilXML xml;
    ASSERT_TRUE(xml.Carregar(dir.write(QStringLiteral("recibo.xml"),
                                       "<r><a>um</a><b><a>dois<i>tr&amp;s</i><a>quatro</a></a></b><a/><c>x</c></r>")));
    // The outer element yields dois, tr&s and quatro, then the nested one yields quatro again. The
    // empty element adds neither text nor a separator.
    EXPECT_EQ(xml.ValorElemento(QStringLiteral("a")), "um;dois;tr&s;quatro;quatro") << "a nested element counts twice";
    EXPECT_EQ(xml.ValorElemento(QStringLiteral("c")), "x");
    EXPECT_EQ(xml.ValorElemento(QStringLiteral("falta")), "");

    EXPECT_FALSE(xml.Carregar(dir.file(QStringLiteral("inexistente.xml"))));
    EXPECT_FALSE(xml.Carregar(dir.write(QStringLiteral("ruim.xml"), "<r><a>")));
    // A failed load also drops the document loaded before, which did have text for this tag.
    EXPECT_EQ(xml.ValorElemento(QStringLiteral("a")), "");
}
