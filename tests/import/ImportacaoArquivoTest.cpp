/*
 * Tests the import as the user meets it: file name check, confirmation question, phase
 * prerequisites, reading, checks and the closing message. Importar is called with a scripted
 * answer, and the tests compare its result with the messages shown, the steps and errors recorded
 * by the display, and the number of stored plans. Hooks on the display let a test act in the
 * middle of an import, for instance to change the file or start a second import. The last test
 * covers the exclusive database access that surrounds an import.
 */
#include "AcessoExclusivo.h"
#include "ImportacaoArquivo.h"
#include "ImportacaoFixture.h"
#include "LeituraFixture.h"
#include "UDmMunicipio.h"
#include "UdmEstabSaude.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>

namespace {

using Resultado = ImportacaoArquivo::Resultado;

// Adds to the shared import fixture a folder for the files, a recording display and the object
// under test.
class Importacao : public ImportacaoFixture
{
protected:
    // Built at the first call, since it needs the fixture's connection and data modules to exist,
    // and then reused for the rest of the test.
    ImportacaoArquivo &importacao()
    {
        if (!m_importacao)
            m_importacao = std::make_unique<ImportacaoArquivo>(
                *conexao, *dmControle, RegrasRegistro{*dmLookup, *dmPlanoAntigo, *dmEstabSaude, *dmMunicipio},
                exibicao);
        return *m_importacao;
    }

    // Queues the Yes before starting, because the question comes up inside Importar. Tests that
    // expect no question, or another answer, call Importar directly.
    Resultado importar(int fase, const QString &arquivo)
    {
        TestPresenter::global().answer(ModalResult::Yes);
        return importacao().Importar(fase, arquivo);
    }

    QStringList mensagens() const { return TestPresenter::global().messageTexts(); }

    TempDir arquivos;
    ExibicaoGravada exibicao;

private:
    // Declared after exibicao so that it is destroyed first; it was given that display at
    // construction.
    std::unique_ptr<ImportacaoArquivo> m_importacao;
};

const QString Falha = QStringLiteral("Não foi possível realizar a importação");
const QString Confirmacao = ImportacaoArquivo::MensagemConfirmacao;

// One refused attempt: the phase to import, which phases are marked as already imported, and the
// message that must refuse it.
struct CasoPrerequisito
{
    const char *nome;
    int fase;
    bool fase1, fase2, fase3;
    QString mensagem;
    MsgDlgType tipo;
};

// Lets GoogleTest print the case name when a test fails, instead of the bytes of the struct. It
// must stay in the struct's namespace to be found.
void PrintTo(const CasoPrerequisito &caso, std::ostream *saida)
{
    *saida << caso.nome;
}

class Prerequisito : public Importacao, public ::testing::WithParamInterface<CasoPrerequisito>
{
};

TEST_P(Prerequisito, RefusesThePhaseBeforeReadingAnything)
{
    const CasoPrerequisito &caso = GetParam();
    marcarFases(caso.fase1, caso.fase2, caso.fase3);
    const QString arquivo = ArquivoDux(caso.fase).gravar(arquivos);

    // The file holds nothing but what ArquivoDux starts with, which is enough because the refusal
    // comes before the reading.
    EXPECT_EQ(importar(caso.fase, arquivo), Resultado::NaoGravada);

    // The question comes first, then the reason, then the general failure text: prerequisites are
    // checked only after the user has said yes.
    EXPECT_EQ(mensagens(), (QStringList{Confirmacao, caso.mensagem, Falha}));
    // From here on the name means this list and hides the method used just above. Index 0 is the
    // question, so the refusal is at 1 and the failure text at 2.
    const auto &mensagens = TestPresenter::global().messages();
    EXPECT_EQ(mensagens.at(1).type, caso.tipo);
    EXPECT_EQ(mensagens.at(2).type, MsgDlgType::Error);
    EXPECT_EQ(exibicao.passos, QStringList{QStringLiteral("encerrada")}) << "nothing was read";
    EXPECT_TRUE(exibicao.erros.isEmpty());
}

// A phase cannot be repeated once the next one is in, which is an error; a phase whose predecessor
// is missing gets a warning. With only phase 1 marked, for example, importing phase 3 is refused
// with the text about phase 2.
INSTANTIATE_TEST_SUITE_P(
    Fases, Prerequisito,
    ::testing::Values(
        CasoPrerequisito{"Phase1AfterPhase2", 1, true, true, false,
                         QStringLiteral("Não é possível importar informações da Fase 1 novamente"), MsgDlgType::Error},
        CasoPrerequisito{"Phase2AfterPhase3", 2, true, true, true,
                         QStringLiteral("Não é possível importar informações da Fase 2 novamente"), MsgDlgType::Error},
        CasoPrerequisito{"Phase2WithoutPhase1", 2, false, false, false,
                         QStringLiteral("As informações Econômico-Financeiras (Fase 1) ainda não foram importadas"),
                         MsgDlgType::Warning},
        CasoPrerequisito{"Phase3WithoutPhase2", 3, true, false, false,
                         QStringLiteral("As informações Assistenciais (Fase 2) ainda não foram importadas"),
                         MsgDlgType::Warning}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Importacao, TheFileNameIsCheckedBeforeTheUserIsAsked)
{
    // A folder with a valid-looking file name: the path exists, yet it must be reported as not
    // found like a missing file.
    QDir(arquivos.path()).mkdir(QStringLiteral("pasta.dux"));
    const QString pasta = arquivos.file(QStringLiteral("pasta.dux"));
    const QString ausente = arquivos.file(QStringLiteral("nenhum.dux"));

    // A name made only of spaces counts as no name.
    EXPECT_EQ(importacao().Importar(1, QStringLiteral("   ")), Resultado::NomeNaoInformado);
    EXPECT_EQ(importacao().Importar(1, ausente), Resultado::ArquivoNaoEncontrado);
    EXPECT_EQ(importacao().Importar(1, pasta), Resultado::ArquivoNaoEncontrado);

    // Three calls, three messages: the confirmation question is not among them.
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Informe o nome do arquivo"),
                                        QStringLiteral("O arquivo \"%1\" não foi encontrado").arg(ausente),
                                        QStringLiteral("O arquivo \"%1\" não foi encontrado").arg(pasta)}));
    for (const auto &mensagem : TestPresenter::global().messages())
        EXPECT_EQ(mensagem.type, MsgDlgType::Error);
}

TEST_F(Importacao, AnswerOtherThanYesImportsNothing)
{
    const QString arquivo = Fase1Completo().gravar(arquivos);
    TestPresenter::global().answer(ModalResult::No);

    EXPECT_EQ(importacao().Importar(1, arquivo), Resultado::NaoConfirmada);

    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    const auto &pergunta = TestPresenter::global().messages().first();
    EXPECT_EQ(pergunta.text, Confirmacao);
    EXPECT_EQ(pergunta.type, MsgDlgType::Confirmation);
    EXPECT_EQ(pergunta.buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);
    EXPECT_EQ(pergunta.title, QStringLiteral("Confirmação de Importação"));
    // Not even "encerrada" is recorded, unlike a refusal after a yes: the display is not touched
    // before the user agrees.
    EXPECT_TRUE(exibicao.passos.isEmpty());
}

TEST_F(Importacao, AReadingProblemFailsTheAttemptBeforeTheHeaderAndShowsTheList)
{
    // Two problems are planted, operator data in the header that does not match and blank lines
    // after the trailer. Only the second may be reported, since a reading problem ends the attempt
    // before the header is checked.
    ArquivoDux arquivo = Fase1Completo();
    arquivo.operadora(QStringLiteral("000000"), QStringLiteral("00000000000000"));
    QByteArray conteudo = arquivo.conteudo();
    conteudo.append("\r\n\r\n");

    EXPECT_EQ(importar(1, arquivos.write(QStringLiteral("a.dux"), conteudo)), Resultado::NaoGravada);

    EXPECT_EQ(exibicao.erros, QStringList{QStringLiteral("O arquivo contém linhas em branco após a linha de trailler.")})
        << "the header's operator is not checked after a reading problem";
    EXPECT_EQ(exibicao.titulo, QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase 1"));
    // No loading step appears between the end of the reading and the close.
    EXPECT_EQ(exibicao.passos, (QStringList{QStringLiteral("leitura"), QStringLiteral("fim leitura"),
                                            QStringLiteral("encerrada")}));
    EXPECT_EQ(mensagens(), (QStringList{Confirmacao, Falha}));
}

TEST_F(Importacao, HeaderProblemsStillLetTheRecordsBeCheckedAndBlockTheWriting)
{
    ArquivoDux arquivo(1);
    arquivo.operadora(QStringLiteral("000000"), Operadora()->CNPJ)
        .plano({.codigo = QStringLiteral("P1"), .segmentacao = 99})
        .faixaEtaria(0, 99, 0);
    const int antes = planosGravados();

    EXPECT_EQ(importar(1, arquivo.gravar(arquivos)), Resultado::NaoGravada);

    ASSERT_GE(exibicao.erros.size(), 2);
    EXPECT_EQ(exibicao.erros.first(), QStringLiteral("Número do Registro da Operadora não confere"));
    EXPECT_TRUE(exibicao.erros.last().startsWith(QStringLiteral("Plano da linha 2:  "))) << exibicao.erros.last().toStdString();
    // The loading step proves that the attempt went past the header; the unchanged plan count
    // below proves that it stopped before writing.
    EXPECT_TRUE(exibicao.passos.contains(CargaImportacao::MensagemCarga));
    EXPECT_EQ(mensagens(), (QStringList{Confirmacao, Falha}));
    EXPECT_EQ(planosGravados(), antes);
}

TEST_F(Importacao, AReadingStopReportsItsOwnTextNotAnEarlierFailure)
{
    // Leaves the text of an earlier failure in the shared last-error slot; it must not turn up in
    // this attempt's list.
    DefinirUltimaMensagemErro(QStringLiteral("Texto de uma crítica anterior"));
    QList<QByteArray> linhas = Fase1Completo().conteudo().split('\n');
    linhas[1].replace(2, 2, "X2");

    EXPECT_EQ(importar(1, arquivos.write(QStringLiteral("a.dux"), linhas.join('\n'))), Resultado::NaoGravada);

    EXPECT_EQ(exibicao.erros,
              QStringList{LinhaErroVerificacao(QStringLiteral("'X2' não é um valor inteiro válido, na linha 2 do arquivo"))});
    EXPECT_EQ(exibicao.passos.last(), QStringLiteral("encerrada"));
    EXPECT_TRUE(exibicao.passos.contains(QStringLiteral("fim leitura"))) << "the reading's display is ended after a stop";
}

TEST_F(Importacao, AFileChangedAfterItWasReadIsNotImported)
{
    const QByteArray conteudo = Fase1Completo().conteudo();
    const QString caminho = arquivos.write(QStringLiteral("a.dux"), conteudo);
    const int antes = planosGravados();
    // The plan's name changes, same size, once the file has been read.
    const qsizetype nome = conteudo.indexOf('\n') + 1 + 34;
    // Runs inside importar, after the reading and before the loading, so the captured locals are
    // still alive. ReadWrite keeps the rest of the file, where WriteOnly alone would empty it, and
    // the file is closed when the hook returns, before the import goes on.
    exibicao.aoEncerrarLeitura = [&] {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(arquivo.seek(nome));
        // Picks a character that differs from the one in place, so the byte really changes while
        // the size stays the same; a comparison of sizes would miss it.
        ASSERT_EQ(arquivo.write(conteudo.at(nome) == '#' ? "$" : "#"), 1);
    };

    EXPECT_EQ(importar(1, caminho), Resultado::NaoGravada);

    EXPECT_EQ(exibicao.erros, QStringList{LinhaErroVerificacao(QStringLiteral(
                                  "O arquivo foi alterado durante a importação: a linha 2 não é mais a que foi lida."))});
    EXPECT_EQ(planosGravados(), antes);
}

TEST_F(Importacao, DeferredMessagesCloseTheList)
{
    // Phase 2 is refused unless phase 1 is marked as imported, so without this the file would not
    // be read.
    marcarFases(true, false, false);
    ArquivoDux arquivo(2);
    arquivo.semHeader().planoReferencia(7, QStringLiteral("NAOGRAVADO"), QStringLiteral("Plano"));

    EXPECT_EQ(importar(2, arquivo.gravar(arquivos)), Resultado::NaoGravada);

    // The unknown plan is reported as a deferred message, which has to come after the header
    // problem and not in the order of discovery.
    ASSERT_EQ(exibicao.erros.size(), 2) << exibicao.erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exibicao.erros.first(), QStringLiteral("Arquivo sem a linha Header"));
    EXPECT_EQ(exibicao.erros.last(),
              QStringLiteral("linha: 1  NAOGRAVADO: Número de Registro do Plano não importado na Fase 1."));
    EXPECT_EQ(exibicao.titulo, QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase 2"));
}

TEST_F(Importacao, ASecondImportCannotStartWhileOneRuns)
{
    // Without its trailer the file cannot be imported, so the first attempt fails as well and
    // stores nothing.
    const QString arquivo = Fase1Completo().semTrailler().gravar(arquivos);
    ExibicaoGravada outraExibicao;
    // A separate object with its own display: the guard has to hold across objects, not just
    // within one.
    ImportacaoArquivo outra(*conexao, *dmControle, RegrasRegistro{*dmLookup, *dmPlanoAntigo, *dmEstabSaude, *dmMunicipio},
                            outraExibicao);
    // Stays empty if the hook never runs, which the ASSERT_TRUE below turns into a failure.
    std::optional<Resultado> segunda;
    qsizetype mensagensAntes = -1;
    exibicao.aoLerLinha = [&](int linha) {
        if (linha == 2) {
            mensagensAntes = TestPresenter::global().messages().size();
            segunda = outra.Importar(1, arquivo);
        }
    };

    EXPECT_TRUE(ImportacaoArquivo::EmAndamento() == false);
    EXPECT_EQ(importar(1, arquivo), Resultado::NaoGravada);

    ASSERT_TRUE(segunda);
    EXPECT_EQ(*segunda, Resultado::EmAndamento);
    EXPECT_EQ(mensagensAntes, 1) << "only the first import's question";
    // The second attempt adds no message of its own: it is turned away before the question.
    EXPECT_EQ(mensagens(), (QStringList{Confirmacao, Falha}));
    EXPECT_TRUE(outraExibicao.passos.isEmpty());
    // The mark is cleared after a failed attempt too; otherwise no later import could start.
    EXPECT_FALSE(ImportacaoArquivo::EmAndamento());
}

TEST_F(Importacao, ExclusiveUseIsRefusedWhileAnotherCopyHoldsTheDatabase)
{
    // Plays a second running copy of the program: its own connection to the same test database,
    // held open in shared mode.
    Connection outraCopia(QStringLiteral("outra-copia"));
    banco->configurar(outraCopia);
    outraCopia.open();

    EXPECT_FALSE(VerificarAcessoExclusivo(*conexao));

    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Para que a importação seja realizada, é necessário que todos "
                                                      "os usuários fechem o sistema.")});
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Warning);
    EXPECT_TRUE(conexao->ADOConnection.isOpen()) << "shared use goes on";
    // A refused request must leave the program's connection as it was, open and shared, so that
    // work can continue.
    EXPECT_EQ(conexao->ADOConnection.shareMode(), Connection::ShareMode::DenyNone);

    outraCopia.close();
    // Drops the warning shown above, so that the empty list below speaks for the second request
    // alone.
    TestPresenter::global().reset();
    EXPECT_TRUE(VerificarAcessoExclusivo(*conexao));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_THROW(outraCopia.open(), DbError) << "no other copy may open it during the import";
    EXPECT_GT(planosGravados(), -1) << "the reopened connection works";

    // Exclusive use lasts until it is given back; after that the other copy can open the database
    // again.
    EXPECT_TRUE(RestaurarAcessoCompartilhado(*conexao));
    EXPECT_NO_THROW(outraCopia.open());
}

} // namespace
