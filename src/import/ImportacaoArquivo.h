#pragma once

#include "CargaImportacao.h"
#include "CriticaImportacao.h"
#include "GravacaoImportacao.h"
#include "LeituraImportacao.h"
#include "UdmImportacao.h"

#include <QString>

class ExibicaoImportacao;
class TDmConexao;
class TdmControle;

// One import of an operator-made file, from the user's confirmation to the
// outcome and its error list: the phase's prerequisites, the reading, the
// header and trailer, the loading and critique of the records and the
// writing of the accepted ones. The import window and duno-cli run it alike
// and differ only in how they show it (ExibicaoImportacao). Only one import
// runs at a time in the program.
class ImportacaoArquivo
{
public:
    enum class Resultado {
        NomeNaoInformado,     // the file name is empty
        ArquivoNaoEncontrado, // no file of that name
        NaoConfirmada,        // the user did not answer Yes
        EmAndamento,          // another import is running: nothing was done
        Gravada,              // the phase was written
        NaoGravada,           // it was not
    };

    ImportacaoArquivo(TDmConexao &conexao, TdmControle &controle, const RegrasRegistro &regras,
                      ExibicaoImportacao &exibicao);

    // The confirmed import: checks the name, asks the user, runs the phase,
    // keeps or discards what it wrote, tells the outcome and shows the error
    // list.
    Resultado Importar(int fase, const QString &nomeArquivo);
    // One attempt of one phase; yes when the phase was written. Errors of the
    // writing reach the caller.
    bool ImportarFase(int fase, const QString &nomeArquivo);

    // Whether an import is running anywhere in the program.
    static bool EmAndamento();

    // The lines of the last attempt, the deferred messages at their end.
    const ListaErros &Erros() const { return m_erros; }

    static inline const QString MensagemConfirmacao = QStringLiteral(
        "Ao importar estas informações, os dados anteriormente gravados serão apagados.\r\rDeseja Continuar?");
    static inline const QString MensagemSucesso = QStringLiteral("A importação foi concluída com sucesso");
    static inline const QString MensagemParcial = QStringLiteral(
        "A ímportação foi concluída, porém, algumas informações não foram incluídas, conforme o quadro a seguir:");
    static inline const QString MensagemFalha = QStringLiteral("Não foi possível realizar a importação");

    static QString TituloErros(int fase);

private:
    bool PrerequisitosAtendidos(int fase);
    // Reading, header, trailer, loading and critique; yes when something
    // blocks the writing (a reading problem ends it before the header).
    bool Bloqueada(int fase, const QString &nomeArquivo);
    bool Ler(int fase, const QString &nomeArquivo);
    void Criticar(int fase);
    bool Gravar(int fase);

    TDmConexao &m_conexao;
    TdmControle &m_controle;
    RegrasRegistro m_regras;
    ExibicaoImportacao &m_exibicao;
    ListaErros m_erros;
    ListaErros m_adiadas;
    TdmImportacao m_dm;
    LeituraImportacao m_leitura;
    CargaImportacao m_carga;
    CriticaImportacao m_critica;
    GravacaoImportacao m_gravacao;
};
