/*
 * Tests the check of the running version against a list fetched over HTTP, from the download to
 * the notice on screen and the request to end the program. Each test builds a small XML list,
 * serves it from a local server inside the test process, and runs the real check through the
 * fixture's executar. The check blocks there while its event loops drive both the server and a
 * timer that reads and closes the notice. What happened is left in the fixture's aviso and
 * encerrado and in the presence of versis.xml in a temporary current folder. Those two members are
 * only ever set by a run, so a test with several runs clears them in between.
 */
#include "TempDir.h"
#include "TestPresenter.h"
#include "UfrmZivAvisoVersao.h"
#include "ZivVerificaVersaoSis.h"
#include "settings/InstallationSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Serves one fixed document over HTTP on 127.0.0.1: whole, or without
// announcing its length, or one byte at a time at the given interval.
class ServidorHttp : public QTcpServer
{
    Q_OBJECT

public:
    enum class Envio { Inteiro, SemTamanho, AosPoucos };

    explicit ServidorHttp(QByteArray corpo, int status = 200, Envio envio = Envio::Inteiro, int intervaloMs = 0)
        : m_corpo(std::move(corpo)), m_status(status), m_envio(envio), m_intervaloMs(intervaloMs)
    {
        connect(this, &QTcpServer::newConnection, this, &ServidorHttp::atender);
        // With no port given the system picks a free one, so several servers can live in one test;
        // endereco reads the port back.
        listen(QHostAddress::LocalHost);
    }

    QString endereco() const
    {
        return QStringLiteral("http://127.0.0.1:%1/metadados/aplicativos/DUNO/DUNO.xml").arg(serverPort());
    }

private:
    void atender()
    {
        while (QTcpSocket *s = nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                // A request may arrive in pieces, so nothing is answered until the blank line that
                // ends its headers. The buffer belongs to the server, not to the socket, which
                // holds as long as requests come one after another.
                m_pedido += s->readAll();
                if (!m_pedido.contains("\r\n\r\n"))
                    return;
                m_pedido.clear();
                responder(s);
            });
            // Pending sockets are children of the server; this frees each one when its connection
            // ends instead of with the server.
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    void responder(QTcpSocket *s)
    {
        QByteArray cabecalho = QStringLiteral("HTTP/1.1 %1 X\r\nContent-Type: text/xml\r\n").arg(m_status).toLatin1();
        // Without the length, only the closing of the connection tells the client that the body is
        // complete.
        if (m_envio != Envio::SemTamanho)
            cabecalho += "Content-Length: " + QByteArray::number(m_corpo.size()) + "\r\n";
        s->write(cabecalho + "Connection: close\r\n\r\n");
        if (m_envio != Envio::AosPoucos) {
            s->write(m_corpo);
            // Closes only after the bytes still queued have been written, so the body is not cut.
            s->disconnectFromHost();
            return;
        }
        // Child of the socket: if the client gives up halfway, the timer goes with it and no tick
        // writes to a dead socket.
        auto *gotejamento = new QTimer(s);
        // The count of bytes sent lives in the lambda itself, hence mutable. A body of 3 bytes
        // takes three ticks to write, and the fourth closes the connection.
        connect(gotejamento, &QTimer::timeout, s, [this, s, gotejamento, enviados = qsizetype(0)]() mutable {
            if (enviados == m_corpo.size()) {
                gotejamento->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(m_corpo.mid(enviados++, 1));
        });
        gotejamento->start(m_intervaloMs);
    }

    QByteArray m_corpo;
    int m_status;
    Envio m_envio;
    int m_intervaloMs;
    QByteArray m_pedido;
};

// Catches the link the notice opens instead of starting a browser.
QByteArray pacote(const QString &linhas)
{
    // The rows go in as they are, unescaped, so they must already be valid XML. No encoding is
    // declared, which in XML means UTF-8, as written here.
    return (QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"Sistema\" fieldtype=\"string\" WIDTH=\"20\"/>"
                           "<FIELD attrname=\"Versao\" fieldtype=\"string\" WIDTH=\"20\"/>"
                           "<FIELD attrname=\"PermiteExecVersaoAntiga\" fieldtype=\"string\" WIDTH=\"1\"/>"
                           "<FIELD attrname=\"LinkDownload\" fieldtype=\"string\" WIDTH=\"200\"/>"
                           "</FIELDS><PARAMS/></METADATA><ROWDATA>")
            + linhas + QStringLiteral("</ROWDATA></DATAPACKET>"))
        .toUtf8();
}

QString linha(const char *sistema, const char *versao, const char *permite)
{
    return QStringLiteral("<ROW Sistema=\"%1\" Versao=\"%2\" PermiteExecVersaoAntiga=\"%3\" "
                          "LinkDownload=\"http://www.ziv.gov.br/duno/setup.exe\"/>")
        .arg(QLatin1String(sistema), QLatin1String(versao), QLatin1String(permite));
}

// A copy of what the notice showed, since the window is no longer open when Execute returns.
// textoVermelho records whether lblFinalizacao was visible, not its colour.
struct Aviso
{
    bool mostrado = false;
    QString titulo;
    QString barra;
    QString mensagem;
    QString link;
    bool textoVermelho = false;
    bool tamanhoFixo = false;
};

class VerificaVersao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The presenter is shared by the whole process; messages of an earlier test would
        // otherwise be counted here.
        TestPresenter::global().reset();
        anterior = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }

    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time it is removed.
    void TearDown() override { QDir::setCurrent(anterior); }

    // Runs the check; a notice that shows is read and closed with OK.
    bool executar(const QString &endereco, const QString &versao = QStringLiteral("1.2.3"), int tempoLimiteMs = 15000)
    {
        // Execute does not return while the notice is open, so the window is looked for every 10
        // ms from within the running event loop.
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [this] {
            auto *janela = qobject_cast<TfrmZivAvisoVersao *>(QApplication::activeModalWidget());
            if (!janela)
                return;
            aviso.mostrado = true;
            aviso.titulo = janela->windowTitle();
            aviso.barra = janela->lblTitulo->text();
            aviso.mensagem = janela->lblMensagem->text();
            aviso.link = janela->lblLink->text();
            // True only while the window itself is on screen, so it has to be read before the
            // click below closes it.
            aviso.textoVermelho = janela->lblFinalizacao->isVisible();
            aviso.tamanhoFixo = janela->minimumSize() == janela->maximumSize();
            janela->btnOk->click();
        });
        vigia.start(10);
        TZivVerificaVersaoSis verificacao;
        verificacao.ArquivoXmlWeb = endereco;
        verificacao.SistemaVersao = versao;
        verificacao.TempoLimiteMs = tempoLimiteMs;
        // Stands in for the end of the program, so that the test process lives on to check it.
        verificacao.EncerrarPrograma = [this] { encerrado = true; };
        return verificacao.Execute();
    }

    // Also true for a folder of that name.
    bool versisPresente() const { return QFile::exists(dir.file(QStringLiteral("versis.xml"))); }

    TempDir dir;
    QString anterior;
    Aviso aviso;
    bool encerrado = false;
};

} // namespace

TEST_F(VerificaVersao, NoticeAndEndFollowTheListedVersion)
{
    struct Caso
    {
        const char *nome;
        const char *sigla;
        const char *listada;
        const char *permite;
        bool aviso;
        bool encerra;
    };
    // The acronym matches in any case, and an empty flag forbids the older version just as "N"
    // does.
    const Caso casos[] = {
        {"same version", "DUNO", "1.2.3", "N", false, false},
        {"newer listed, older allowed", "duno", "1.3.0", "S", true, false},
        {"newer listed, older forbidden", "DUNO", "1.3.0", "N", true, true},
        {"newer listed, flag empty", "Duno", "1.3.0", "", true, true},
        {"running copy is newer", "DUNO", "1.2.0", "N", false, false},
    };
    for (const Caso &c : casos) {
        aviso = Aviso();
        encerrado = false;
        // The row of another system comes first with a higher version: taking the first row
        // instead of the matching one would show a notice in every case.
        ServidorHttp servidor(pacote(linha("OUTRO", "9.9.9", "N") + linha(c.sigla, c.listada, c.permite)));
        EXPECT_TRUE(executar(servidor.endereco())) << c.nome;
        EXPECT_EQ(aviso.mostrado, c.aviso) << c.nome;
        EXPECT_EQ(aviso.textoVermelho, c.encerra) << c.nome;
        EXPECT_EQ(encerrado, c.encerra) << c.nome;
        EXPECT_FALSE(versisPresente()) << c.nome;
    }
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST_F(VerificaVersao, NoticeShowsItsTextsAndOpensTheLink)
{
    ServidorHttp servidor(pacote(linha("DUNO", "1.3.0", "S")));
    ASSERT_TRUE(executar(servidor.endereco()));
    EXPECT_EQ(aviso.titulo, "Atualização da versão do sistema");
    EXPECT_EQ(aviso.barra, "  Atualização do sistema DUNO");
    EXPECT_EQ(aviso.mensagem, "Caro usuário, sua versão do sistema DUNO esta desatualizada.\n"
                              "A nova versão 1.3.0 já esta disponivel no site da ZIV no endereço: ");
    EXPECT_TRUE(aviso.link.contains(QLatin1String("http://www.ziv.gov.br/duno/setup.exe")));
    EXPECT_TRUE(aviso.tamanhoFixo);

    TfrmZivAvisoVersao janela(QStringLiteral("DUNO"), QStringLiteral("1.3.0"),
                              QStringLiteral("http://www.ziv.gov.br/duno/setup.exe"), false);
    EXPECT_EQ(janela.lblFinalizacao->text(), "A versão atual da sua aplicação não deve mais ser utilizada, por isso, a "
                                             "mesma \nserá finalizada. Por favor, atualize a versão do seu aplicativo.");
    // Emits the signal a click on the link would, and the test presenter records the address
    // instead of opening it.
    emit janela.lblLink->linkActivated(QStringLiteral("http://www.ziv.gov.br/duno/setup.exe"));
    EXPECT_EQ(TestPresenter::global().openedDocuments(), QStringList{"http://www.ziv.gov.br/duno/setup.exe"});
    EXPECT_EQ(TestPresenter::global().busyDepth(), 0);
}

TEST_F(VerificaVersao, UnlistedAcronymCountsAsUpToDateAndKeepsTheFile)
{
    // Differs from a listed system, after which versis.xml is gone.
    ServidorHttp servidor(pacote(linha("OUTRO", "9.9.9", "N")));
    EXPECT_TRUE(executar(servidor.endereco()));
    EXPECT_FALSE(aviso.mostrado);
    EXPECT_TRUE(versisPresente());
}

TEST_F(VerificaVersao, FailuresAreSilentExceptAFileThatIsNotADataPacket)
{
    // Listens just to obtain a port number, then closes, so that the connection is refused.
    QTcpServer fechado;
    fechado.listen(QHostAddress::LocalHost);
    const QString semServidor = QStringLiteral("http://127.0.0.1:%1/DUNO.xml").arg(fechado.serverPort());
    fechado.close();
    EXPECT_FALSE(executar(semServidor)) << "no server";

    // The body lists a newer version, so reading it despite the 404 would show the notice.
    ServidorHttp naoEncontrado(pacote(linha("DUNO", "9.9.9", "N")), 404);
    EXPECT_FALSE(executar(naoEncontrado.endereco())) << "server error";

    ServidorHttp naoXml("isto <nao> e XML");
    EXPECT_FALSE(executar(naoXml.endereco())) << "not XML";

    // A folder with the file's name keeps the file from being created. It is removed again before
    // versisPresente is checked, which would find it.
    QDir(dir.path()).mkdir(QStringLiteral("versis.xml"));
    ServidorHttp bom(pacote(linha("DUNO", "9.9.9", "N")));
    EXPECT_FALSE(executar(bom.endereco())) << "versis.xml cannot be written";
    QDir(dir.path()).rmdir(QStringLiteral("versis.xml"));

    // Covers the four failures above together, and must stay ahead of the next case, which does
    // leave a message.
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_FALSE(aviso.mostrado);
    EXPECT_FALSE(encerrado);
    EXPECT_FALSE(versisPresente());

    // Well-formed XML, unlike the earlier text, but with another root than DATAPACKET: this is the
    // one failure the user is told of.
    ServidorHttp html("<html><body>Manutenção</body></html>");
    EXPECT_FALSE(executar(html.endereco()));
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{"Não foi possível verificar a versão do sistema: o arquivo de versões recebido da ZIV não "
                          "está no formato esperado."});
    EXPECT_FALSE(versisPresente());
}

TEST_F(VerificaVersao, VersionsCompareAsDottedNumbers)
{
    struct Caso
    {
        const char *executando;
        const char *listada;
        bool aviso;
    };
    // Parts compare as numbers: 1.1.9 is older than 1.1.10, though as text it would sort after it.
    // A missing part counts as zero (1.2 equals 1.2.0), and a suffix ranks below the plain version
    // only when the numbers are equal.
    const Caso casos[] = {
        {"1.1.9", "1.1.10", true},       {"1.1.10", "1.1.9", false},    {"1.9.0", "1.10.0", true},
        {"1.2.3-beta", "1.2.3", true},   {"1.2.3", "1.2.3-beta", false}, {"1.2", "1.2.0", false},
        {"1.2.3-beta", "1.2.2", false},  {"9.0.0", "10.0.0", true},     {"1.2.3", "1.2.3", false},
    };
    for (const Caso &c : casos) {
        aviso = Aviso();
        ServidorHttp servidor(pacote(linha("DUNO", c.listada, "S")));
        EXPECT_TRUE(executar(servidor.endereco(), QString::fromLatin1(c.executando)));
        EXPECT_EQ(aviso.mostrado, c.aviso) << c.executando << " against " << c.listada;
    }
}

TEST_F(VerificaVersao, ASlowServerIsLeftAtTheDeadlineOfTheWholeFetch)
{
    // The list has some 500 bytes, so at 20 ms each it would take about 10 seconds, far beyond the
    // limit of 1 second given below. The 4 seconds allowed leave room for a slow machine.
    ServidorHttp lento(pacote(linha("DUNO", "9.9.9", "N")), 200, ServidorHttp::Envio::AosPoucos, 20);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(executar(lento.endereco(), QStringLiteral("1.2.3"), 1000));
    EXPECT_LT(relogio.elapsed(), 4000) << "a byte every 20 ms never stops a timeout of inactivity";
    EXPECT_FALSE(aviso.mostrado);
    EXPECT_FALSE(encerrado);
    EXPECT_FALSE(versisPresente());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST_F(VerificaVersao, ABodyOverTheSizeCapIsNeverWritten)
{
    const QByteArray listado = pacote(linha("DUNO", "9.9.9", "S"));
    // The cap must hold both when the length is announced and when only the arriving bytes reveal
    // it.
    for (const auto envio : {ServidorHttp::Envio::Inteiro, ServidorHttp::Envio::SemTamanho}) {
        aviso = Aviso();
        // Blanks after the root element are still valid XML, so only the size can cause the
        // refusal. With 1 MiB of them the body is refused, with 100 KiB accepted.
        ServidorHttp grande(listado + QByteArray(1024 * 1024, ' '), 200, envio);
        EXPECT_FALSE(executar(grande.endereco()));
        EXPECT_FALSE(aviso.mostrado);
        EXPECT_FALSE(versisPresente());

        ServidorHttp razoavel(listado + QByteArray(100 * 1024, ' '), 200, envio);
        EXPECT_TRUE(executar(razoavel.endereco()));
        EXPECT_TRUE(aviso.mostrado);
    }
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST_F(VerificaVersao, AddressComesFromTheInstallationSettings)
{
    InstallationSettings::useFile(dir.write(QStringLiteral("instalacao.ini"),
                                            "[Instalacao]\nEnderecoVersao=http://ziv.teste/metadados/aplicativos/DUNO/DUNO.xml\n"));
    EXPECT_EQ(TZivVerificaVersaoSis().ArquivoXmlWeb, "http://ziv.teste/metadados/aplicativos/DUNO/DUNO.xml");
    // The choice of file outlives the test, so it is undone before the temporary folder
    // disappears.
    InstallationSettings::useFile(QString());
}

#include "VerificaVersaoTest.moc"
