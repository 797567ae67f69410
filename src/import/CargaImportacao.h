#pragma once

#include "PlanosPorCodigo.h"
#include "RotinasDUNO.h"
#include "data/RowStore.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class ClientDataSet;
class Field;
class LinhasImportacao;
class TDmConexao;
class TdmImportacao;

// How LerTextoMultilinha treats the empty pieces of a text: the phase-1
// reading reports them unless the clause type is 0, the phase-2 reading
// always, the writing never. The readings, which stage the text, keep its
// first character only: the checks ask of a staged text whether it is empty
// or blank, a text of trimmed pieces is blank only when it is empty, and the
// writing reads the whole text again from the file.
enum class ModoLeituraTexto { LeituraFase1, LeituraFase2, Gravacao };

// Loading the records of a phase from the line store into the staging
// tables of TdmImportacao. Nothing is written to the database. A field that
// cannot be converted stops the loading with an error; a field with a
// message of its own leaves it in UltimaMensagemErro, which the attempt
// reports in place of the error's text. Problems that do not stop the
// loading are lines of the attempt's error list.
class CargaImportacao
{
public:
    CargaImportacao(TdmImportacao &dm, TDmConexao &conexao, ListaErros &erros);

    // The loading's display, free of any user interface: begun with its
    // message and the number of lines to go through, told after each line
    // the number of lines gone through and the percentage to show, and
    // ended (also when the loading stops with an error).
    std::function<void(const QString &mensagem, int total)> IniciarProgresso;
    std::function<void(int posicao, const QString &porcentagem)> ProgressoCarga;
    std::function<void()> EncerrarProgresso;
    // Called for every line of a multi-line text with the number of lines
    // of the store and the prefix "Importando ".
    std::function<void(int total, const QString &prefixo)> MostrarProgresso;

    // Empties the staging tables and loads the records of the phase.
    void CarregarDados(int fase);
    // Rebuilds the text that begins at the current line of the line store:
    // the pieces of the lines of that type digit and clause number, trimmed
    // and joined (cut to its first character but in the writing). Each of
    // those lines gets the plan key; the store is left on the text's last line.
    QString LerTextoMultilinha(QChar tipo, int colunaTexto, ModoLeituraTexto modo, int chavePlano);
    // The identifier of the stored plan with the code, -1 when there is none.
    // The stored plans are read once, when first asked for, and again after
    // the next CarregarDados begins: an attempt changes no plan between its
    // loading and its critique.
    int IdPlanoGravado(const QString &codigo);

    static inline const QString MensagemCarga = QStringLiteral("Carregando os dados e criticando...");

private:
    void CarregarLinhas(int fase);
    void CarregarLinhaFase1(int d);
    void CarregarLinhaFase2(int d);
    void CarregarLinhaFase3(int d);
    void CarregarPlanoFase1();
    void CarregarClausulaPlano(const QString &campoTipo, const char *mensagemTipo, const QString &campoTexto,
                               QChar tipo, int colunaTexto, bool comIndice);
    void CarregarPlanoFase2();
    void CarregarClausulaAssistencial(ClientDataSet &tabela, const QString &campoId, const QString &campoTexto,
                                      QChar tipo);
    void CarregarExclusao();
    void CarregarOutrasExclusoes();
    void CarregarFilhoExclusao(ClientDataSet &tabela, const char *mensagemSequencial,
                               const std::function<void()> &campos);
    void CarregarEstabelecimento();
    void CarregarVinculo();
    void AnotarPlanoNaLinha(int chavePlano);
    QString DescricaoPlanoAtual() const;

    const QString &LinhaAtual() const;
    int NumeroLinhaAtual() const;
    // Columns [coluna, coluna + largura) of the current line (1-based) as a
    // whole number; a failure stops the loading, with the message when one
    // is given.
    int N(int coluna, int largura, const QString &mensagem = QString()) const;
    // Stops the loading at the current line; a message of the loading's own
    // is also left in UltimaMensagemErro.
    [[noreturn]] void Falhar(const QString &mensagem, bool mensagemPropria = true) const;
    QString Colunas(int coluna, int largura) const;
    // A short column whose values repeat over the file (dates, flags,
    // codes): each distinct value is kept once, shared by every staged row
    // that holds it.
    QString ColunaRepetida(int coluna, int largura);

    TdmImportacao &m_dm;
    TDmConexao &m_conexao;
    ListaErros &m_erros;
    LinhasImportacao &m_linhas;
    QSet<QString> m_valoresRepetidos;
    QString m_codigoPlano;
    // The first staged plan of each code, which the clause lines of any
    // plan of that code complete.
    QHash<QString, RowId> m_primeiroPlano;
    QString m_texto; // LerTextoMultilinha's buffer
    // The staged texts, one string for each first character: a million
    // staged texts then cost no allocation of their own.
    QHash<char16_t, QString> m_iniciais;
    int m_chavePlano = 0;
    int m_contadorExclusoes = 0;
    std::optional<PlanosPorCodigo> m_planosGravados;
};
