/*
 * Tests the decryption of a file: the length rule for the password, the content, long paths and
 * the reporting of failures. A test sets the source, the destination and the password, calls
 * Executar and then reads the outcome and the written file. The inputs come from the tests' own
 * cifrar, whose XOR is undone by applying the same password walk again.
 */
#include "DecryptFile.h"
#include "DefinicoesTeste.h"
#include "DeliveryError.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so for a content of size 0 it is the success check
// that counts.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DecryptFile, PasswordIsKeptOnlyWithThreeTo25Characters)
{
    TDecryptFile d;
    d.setSenha(QStringLiteral("ab"));
    EXPECT_FALSE(d.UsarSenha()) << "a short password without one in use only clears it";
    EXPECT_EQ(d.Senha(), "");

    d.setSenha(QStringLiteral("abc"));
    EXPECT_TRUE(d.UsarSenha());
    // Lengths 2 and 26 lie just outside the range. With a password in use they raise an error and
    // leave the old one in place.
    for (const QString &ruim : {QStringLiteral("ab"), QString(26, QLatin1Char('x'))}) {
        try {
            d.setSenha(ruim);
            ADD_FAILURE() << ruim.toStdString() << " accepted";
        } catch (const DeliveryError &erro) {
            EXPECT_EQ(erro.message(), "A senha deve ter de 3 a 25 caracteres");
        }
        EXPECT_EQ(d.Senha(), "abc");
    }
    d.setSenha(QString(25, QLatin1Char('y')));
    EXPECT_EQ(d.Senha().size(), 25);
    // Unlike a password that is too short, an empty one clears the password in use without an
    // error.
    d.setSenha(QString());
    EXPECT_FALSE(d.UsarSenha());
    EXPECT_EQ(d.Senha(), "");
}

TEST(DecryptFile, DeciphersAcrossBlockBoundariesDroppingTheHeaderByte)
{
    TempDir dir;
    // Sizes around multiples of 512, with 1537 being three times 512 plus 1. The header makes the
    // file one byte longer than its content, so 511 gives a file of exactly 512.
    for (const int tamanho : {0, 1, 511, 512, 513, 1537}) {
        QByteArray claro;
        // 37 is odd, so any 256 bytes in a row take all byte values once, NUL and line ends
        // included.
        for (int i = 0; i < tamanho; ++i)
            claro.append(static_cast<char>((i * 37 + 11) % 256));
        TDecryptFile d;
        // The header byte changes with the size, for example 0 for 512 and 1 for 1537, and must
        // not affect the result.
        d.ArquivoOriginal = dir.write(QStringLiteral("cifrado.dat"),
                                      DefinicoesTeste::cifrar(claro, DefinicoesTeste::Senha.toLatin1(), char(tamanho)));
        d.ArquivoDestino = dir.file(QStringLiteral("claro.mdb"));
        d.setSenha(DefinicoesTeste::Senha);
        d.Executar();
        EXPECT_TRUE(d.SucessoExecucao()) << tamanho << ": " << d.MsgErro().toStdString();
        EXPECT_EQ(ler(d.ArquivoDestino), claro) << tamanho;
    }
}

TEST(DecryptFile, LongPathsAreUsedWhole)
{
    TempDir dir;
    const QString pasta = dir.file(QStringLiteral("uma-pasta-de-instalacao-com-nome-bem-comprido/e-mais-outra-pasta-dentro"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    TDecryptFile d;
    d.ArquivoOriginal = pasta + QStringLiteral("/exptdefs.dat");
    d.ArquivoDestino = pasta + QStringLiteral("/exptdefs.mdb");
    // Guards the test itself: with a shorter path it would prove nothing.
    ASSERT_GT(d.ArquivoOriginal.size(), 79);
    // write takes a name relative to the folder, so the folder and its slash are cut off.
    dir.write(d.ArquivoOriginal.mid(dir.path().size() + 1),
              DefinicoesTeste::cifrar("conteudo", DefinicoesTeste::Senha.toLatin1()));
    d.setSenha(DefinicoesTeste::Senha);
    d.Executar();
    EXPECT_TRUE(d.SucessoExecucao()) << d.MsgErro().toStdString();
    EXPECT_EQ(ler(d.ArquivoDestino), "conteudo");
}

TEST(DecryptFile, FailureIsRaisedOnlyWhenAsked)
{
    TempDir dir;
    TDecryptFile d;
    d.ArquivoOriginal = dir.file(QStringLiteral("inexistente.dat"));
    d.ArquivoDestino = dir.file(QStringLiteral("claro.mdb"));
    d.setSenha(DefinicoesTeste::Senha);
    d.Executar();
    EXPECT_FALSE(d.SucessoExecucao());
    EXPECT_TRUE(d.MsgErro().contains(QLatin1String("inexistente.dat"))) << d.MsgErro().toStdString();

    // The same object runs again: by default a failure is only recorded, and with this flag it is
    // recorded and thrown.
    d.ExcecaoErro = true;
    EXPECT_THROW(d.Executar(), DeliveryError);
    EXPECT_FALSE(d.SucessoExecucao());
}
