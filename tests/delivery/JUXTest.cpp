#include "Crc_32.h"
#include "DeliveryError.h"
#include "JuxSimulado.h"
#include "TestPresenter.h"
#include "uJUX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class JUX : public ::testing::Test
{
protected:
    void SetUp() override { TestPresenter::global().reset(); }

    int transmitir(const QString &arquivo, const QString &senha = QStringLiteral("segredo"),
                   const QString &codigo = QStringLiteral("123456"))
    {
        TCrc32 crc;
        crc.Crc32FileName = arquivo;
        return jux.Transmitir(codigo, senha, arquivo, NomeProtocolo, QStringLiteral("DUNO"), QStringLiteral("1.1.5"),
                              QString(), crc.CalcularTexto(), QString(), QString());
    }

    QString erroDe(const QString &arquivo, const QString &codigo = QStringLiteral("123456"),
                   const QString &senha = QStringLiteral("segredo"))
    {
        try {
            transmitir(arquivo, senha, codigo);
        } catch (const DeliveryError &erro) {
            return erro.message();
        }
        return QStringLiteral("(nenhum erro)");
    }

    QStringList arquivosParametros() const
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("123456-*.par")}, QDir::Files);
    }

    const QString NomeProtocolo = QStringLiteral("DUNO-12345620060305140709.xml");
    JuxSimulado simulado;
    TJUX jux;
};

} // namespace

TEST_F(JUX, TransferredFileReadsTheReceiptJoiningRepeatedElements)
{
    simulado.registrar();
    EXPECT_EQ(transmitir(simulado.arquivoEnvio()), TJUX::Transferido);

    const TProtocoloJUX &p = jux.Protocolo();
    EXPECT_EQ(p.operadora, "123456");
    EXPECT_EQ(p.tipo_Arquivo, "DUX");
    EXPECT_EQ(p.arquivo, "PA1_12345605032006140709.DUX");
    EXPECT_EQ(p.dataTransmissao, "05/03/2006 14:07:09");
    EXPECT_EQ(p.protocoloTX, "TX-;000123");
    EXPECT_EQ(p.aplicativo, "DUNO 1.1.5");
    EXPECT_EQ(p.informacoesArquivo, "linhas 5;bytes 120");
    EXPECT_EQ(p.clienteTransmissao, "JUX simulado");
}

TEST_F(JUX, ParameterLineReachesJuxEncipheredAndTheFileIsPrivateAndRemoved)
{
    simulado.registrar();
    const QString arquivo = simulado.arquivoEnvio();
    ASSERT_EQ(transmitir(arquivo, QStringLiteral("  s3nha com espaços  ")), TJUX::Transferido);

    TCrc32 crc;
    crc.Crc32FileName = arquivo;
    EXPECT_EQ(simulado.relatorio(QStringLiteral("linha")),
              QStringLiteral("1|123456|  s3nha com espaços  |") + arquivo + QStringLiteral("|") + NomeProtocolo
                  + QStringLiteral("|DUNO|1.1.5||") + crc.CalcularTexto() + QStringLiteral("||"));
    EXPECT_EQ(simulado.relatorio(QStringLiteral("pasta")), QFileInfo(simulado.executavel()).absolutePath());
    EXPECT_EQ(simulado.relatorio(QStringLiteral("permissoes")), "6600") << "owner read and write only";
    EXPECT_TRUE(arquivosParametros().isEmpty()) << "the parameter file holds the password";
}

TEST_F(JUX, WithoutATemporaryFolderTheParameterFileGoesBesideJux)
{
    simulado.registrar();
    simulado.definirPastaTemporaria(QStringLiteral("/nao/existe"));
    ASSERT_EQ(transmitir(simulado.arquivoEnvio()), TJUX::Transferido);
    const QFileInfo parametros(simulado.relatorio(QStringLiteral("arquivo")));
    EXPECT_EQ(parametros.absolutePath(), QFileInfo(simulado.executavel()).absolutePath());
    EXPECT_TRUE(parametros.fileName().startsWith(QLatin1String("123456-")));
    EXPECT_FALSE(parametros.exists());
}

TEST_F(JUX, ExitCodesGiveTheirResults)
{
    simulado.registrar();
    const QString arquivo = simulado.arquivoEnvio();
    const std::pair<int, int> casos[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {0, 1}, {7, 1}, {70, 1}};
    for (const auto &[saida, resultado] : casos) {
        simulado.definirSaida(saida);
        EXPECT_EQ(transmitir(arquivo), resultado) << "exit code " << saida;
        EXPECT_TRUE(jux.Protocolo().operadora.isEmpty());
    }
    EXPECT_TRUE(QDir(simulado.pastaProtocolos()).entryList(QDir::Files).isEmpty());
}

TEST_F(JUX, ExitCodeNineWithoutReceiptStillCountsAsTransferred)
{
    simulado.registrar();
    simulado.semProtocolo();
    EXPECT_EQ(transmitir(simulado.arquivoEnvio()), TJUX::Transferido);
    EXPECT_TRUE(jux.Protocolo().protocoloTX.isEmpty());
}

TEST_F(JUX, KeyOnlyInTheUsersSettingsIsFound)
{
    simulado.registrar(QSettings::UserScope);
    EXPECT_EQ(TJUX::LocalizarPrograma(), simulado.executavel());
    EXPECT_EQ(transmitir(simulado.arquivoEnvio()), TJUX::Transferido);
}

TEST_F(JUX, UnregisteredOrMissingJuxIsReportedWithoutItsMark)
{
    const QString naoInstalado = QStringLiteral(" O JUX não está instalado ou sua instalação foi danificada!");
    const QString arquivo = simulado.arquivoEnvio();
    EXPECT_EQ(erroDe(arquivo), naoInstalado);

    simulado.registrar(QSettings::SystemScope, simulado.executavel() + QStringLiteral("-removido"));
    EXPECT_EQ(erroDe(arquivo), naoInstalado);
    EXPECT_TRUE(arquivosParametros().isEmpty());
}

TEST_F(JUX, JuxThatCannotStartGivesTheSystemErrorNumber)
{
    simulado.registrar();
    QFile::setPermissions(simulado.executavel(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(erroDe(simulado.arquivoEnvio()),
              QStringLiteral("<JUX> Erro ao executar o JUX. Isto pode indicar que o JUX não está instalado \r"
                             "ou que sua instalação foi danificada. Verifique o código de erro do windows: 13"));
    EXPECT_TRUE(arquivosParametros().isEmpty());
}

TEST_F(JUX, OperatorCodeAndSubmissionFileAreCheckedFirst)
{
    simulado.registrar();
    EXPECT_EQ(erroDe(simulado.arquivoEnvio(), QStringLiteral("12A456")),
              "O código da operadora deve conter 6 algarismos numéricos apenas.");
    EXPECT_EQ(erroDe(QStringLiteral("/nao/existe/PA1.DUX")),
              "Erro ao abrir arquivo para envio. Código de erro do Windows: 2");
}

TEST_F(JUX, APasswordThatWouldChangeTheParameterLineIsRefusedBeforeJuxStarts)
{
    simulado.registrar();
    const QString outro = simulado.arquivoEnvio(QStringLiteral("PA3_OUTRO.DUX"));
    EXPECT_EQ(erroDe(simulado.arquivoEnvio(), QStringLiteral("123456"), QStringLiteral("x|") + outro),
              "A senha de transmissão não pode conter o caractere \"|\".");
    EXPECT_EQ(erroDe(simulado.arquivoEnvio(), QStringLiteral("123456"), QStringLiteral("\u20ac\u0160\u2122\u03a9")),
              "A senha de transmissão não pode conter o caractere \"\u03a9\".")
        << "the euro, S caron and trade mark signs are in Windows-1252; omega is not";
    EXPECT_TRUE(simulado.relatorio(QStringLiteral("linha")).isEmpty());
    EXPECT_TRUE(arquivosParametros().isEmpty());
}

TEST(JUXNomeParametros, FiveDigitsFollowTheTickCountModuloSeven)
{
    const std::pair<qint64, const char *> casos[] = {
        {3, "123456-3-00000.par"},   {4, "123456-4-00001.par"},   {6, "123456-6-00001.par"},
        {7, "123456-7-00000.par"},   {13, "123456-13-00001.par"}, {123456789, "123456-123456789-00000.par"},
    };
    for (const auto &[ticks, nome] : casos)
        EXPECT_EQ(TJUX::NomeArquivoParametros(QStringLiteral("123456"), ticks), QString::fromLatin1(nome)) << ticks;
}
