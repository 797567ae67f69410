#pragma once

#include "CriticaImportacao.h"
#include "RotinasDUNO.h"
#include "data/UpdateRefusal.h"
#include "db/PreparedStatement.h"
#include "db/StatementBatch.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CargaImportacao;
class ClientDataSet;
class TDmConexao;
class TdmImportacao;

// A coverage exclusion of the phase-2 plan being written, kept from its
// PA25 line until it is inserted: at its PA26 text, at the plan's first
// care-type, speciality or diagnosis line, or when the plan ends.
struct TExclCob
{
    QString chave; // columns 14-19 of its PA25 line
    int sequencial = 0;
    int idExclusao = 0; // given when inserted
    int idPlano = 0;
    int item = 0;
    int tipo = 0;
    QString quantidade;  // up to 3 characters
    QString outrosItens; // up to 80 characters
    bool inserida = false;
};

// Writes the accepted records of an import attempt to the database, after
// the loading and critique of the same phase ran on the same TdmImportacao:
// the staged rows' DadosOK decide which lines are written, the values come
// from the file lines themselves.
//
// Transactions. Each GravarFaseN runs inside one transaction (begun with
// IniciarTransacao when none is active) and puts every line in a savepoint
// of its own, released when the line ends.
// - When it gives true everything is still uncommitted: the caller ends
//   the attempt with ConfirmarTransacao (or CancelarTransacao to drop it),
//   so a process killed while writing leaves the database as it was.
// - When it gives false the failing line was undone to its savepoint and
//   the lines before it were committed: no transaction is left, and the
//   caller's CancelarTransacao (or ConfirmarTransacao) changes nothing.
// - An error before the first line (phase 3's removal of establishments)
//   escapes with the transaction untouched, for the caller to cancel.
class GravacaoImportacao
{
public:
    GravacaoImportacao(TdmImportacao &dm, CargaImportacao &carga, TDmConexao &conexao, const RegrasRegistro &regras,
                       ListaErros &erros);
    ~GravacaoImportacao();

    // The writing's display, free of any user interface (each may be left
    // empty). The lines of a multi-line text are counted through the
    // loading's own MostrarProgresso.
    std::function<void(bool visivel, int primeiro, int ultimo)> PrepararProgresso;
    std::function<void(int total, const QString &prefixo)> MostrarProgresso;
    std::function<void(bool visivel)> MostrarGravando;
    std::function<void()> ProcessarEventos;

    bool GravarFase1();
    bool GravarFase2();
    bool GravarFase3();

    // No when the staging table has a row of that line marked rejected.
    bool RegistroAceito(ClientDataSet &tabela, int linha);
    // The same for the staged plan the current line of the line store belongs to.
    bool PlanoAceito();
    // Writes what the views collected; a refused row is an error.
    void GravarPendentes();
    bool ApagarPlano(int id);
    void ApagarFilhos(int id);
    void PrepararApagarFase2();
    bool ApagarDadosFase2(int id);
    // The pending exclusion of that sequence text, or every one.
    void GravarExclusoesPendentes(const std::optional<QString> &sequencia);
    void EncerrarPlano();
    void InserirEstabelecimento();
    void AtualizarEstabelecimento(int id);
    int IdEstabelecimento(const QString &cnpj);

    static inline const QString Importando = QStringLiteral("Importando ");

private:
    using ValoresCampos = std::vector<std::pair<int, QVariant>>; // by field index

    struct PlanoAtual
    {
        QString codigo;
        int id = 0;
        int linha = 0; // the plan line's number in the line store
    };

    // The loop common to the phases: a savepoint per line, the progress,
    // the events, and on a failure the undoing of the failing line and the
    // commit of those before it.
    // depoisDaLinha runs after each line's savepoint is released.
    // gravarBloco, when given, is offered each line first: see TentarBloco.
    bool PercorrerLinhas(const std::function<void(int d)> &gravarLinha, int linhasPorEventos,
                         const std::function<void()> &depoisDaLinha, const std::function<void()> &aoFalhar,
                         const std::function<bool()> &gravarBloco = {});
    // Writes the lines from the cursor's as one block, in one savepoint.
    // gravarBloco gives false, before writing anything, when the block does
    // not start at the cursor's line; otherwise it writes the block's lines,
    // leaves the cursor on the last of them and counts them in
    // m_linhasDoBloco. When anything in the block fails, all of it is
    // undone and the cursor is put back, for the lines to be written one by
    // one: the failing line is then the one named, and the lines before it
    // stay, as always.
    bool TentarBloco(const std::function<bool()> &gravarBloco);
    // The last step of a phase, in a savepoint of its own; false when it failed.
    bool ConcluirFase(const std::function<void()> &concluir);
    void LerPlanosGravados();
    void DescartarVisoes();
    void AbrirLinha();
    void FecharLinha();
    // Ends the line's savepoint and opens another: what the line did so far
    // stays even when the rest of it fails.
    void MarcarLinha();
    void DesfazerLinha();
    void Falhar(const QString &mensagem) const;
    int NovoIdPlano(); // see m_proximoIdPlano
    void MarcarFase(int fase);
    void Encerrar();

    // Phase 1.
    struct DefinicaoClausula; // a clause of the plan row: its columns and where its line keeps it
    struct ClausulaLida
    {
        int tipo = 0;
        QString texto;
        std::optional<int> indice; // the adjustment index, when the line gives a known one
    };
    static const DefinicaoClausula *ClausulaDoTipo(int d); // by line type; none for other lines
    void GravarLinhaFase1(int d);
    // Inserts the row of the cursor's plan line; nothing for a rejected one.
    void GravarPlanoFase1();
    // The row of the cursor's accepted plan line, by field of the plan view,
    // with the next identifier, once the stored plan of its code is removed;
    // it becomes the current plan.
    ValoresCampos PrepararPlanoFase1();
    ClausulaLida LerClausulaPlano(const DefinicaoClausula &clausula);
    void GravarClausulaPlano(const DefinicaoClausula &clausula);
    QVariantList ValoresClausulaImpacto();
    QVariantList ValoresFaixa();
    // Accepted plan lines, each with the lines after it that belong to it
    // (its clauses and bands), up to 64 plans a block: each plan row is inserted
    // with its clause texts, then its impact clauses and bands. Line by line,
    // each clause text is an update that grows the row just inserted.
    bool GravarBlocoFase1();
    bool PlanoDoBloco(); // whether the cursor's line is an accepted plan line
    void GravarPlanoDoBloco();
    // Whether the cursor's line, of that type, can join the plan's block.
    bool LinhaDoBloco(int d);
    void AvisarSemPlano();

    // Phase 2.
    void GravarLinhaFase2(int d);
    void GravarPlanoFase2();
    // Inserts the plan's clause of the line with the statement given.
    void GravarClausulaAssistencial(const QString &insercao, QChar tipo);
    void GuardarExclusao();
    void GravarParteExclusao(int d);
    void RelatarExclusao(const QString &texto);

    // Phase 3.
    void GravarLinhaFase3(int d);
    void GravarVinculo();
    void GravarVinculosColetados();
    void AbrirIndices();

    // The staging tables' rejected lines, read once per writing; the staged
    // records are let go once read.
    void LerRejeitados();
    const QString &Linha() const;
    int NumeroLinha() const;
    QString Colunas(int coluna, int largura) const;
    int N(int coluna, int largura) const;
    int ChavePlanoDaLinha() const;
    void ReabrirVisao(ClientDataSet &visao, const QVariant &idPlano = QVariant());
    // Posts the view's row and remembers it for GravarPendentes.
    void Postar(ClientDataSet &visao);
    // Writes the new rows a view collected with its insert, prepared once per
    // writing: the general writing of a view's changes would prepare its
    // statements again for every line.
    void GravarColetadas(ClientDataSet &visao, const std::vector<std::pair<int, bool>> &linhas);
    // Inserts a row into the view's table with the same statement, without
    // the view: valores as its fields took them (valueFor), substituicoes
    // bound as they are, every other column null.
    void InserirLinha(ClientDataSet &visao, const ValoresCampos &valores, const ValoresCampos &substituicoes = {});
    // A statement a line writes straight from its values, prepared once per
    // writing.
    PreparedStatement &Comando(const QString &sql);
    // Runs it with the values; a refusal fails the line with the database's
    // text. Gives the number of rows changed.
    int Executar(PreparedStatement &comando, const QVariantList &valores, UpdateKind tipo);
    int Executar(const QString &sql, const QVariantList &valores, UpdateKind tipo)
    {
        return Executar(Comando(sql), valores, tipo);
    }

    // Rows posted in each view since it was last written: bookmark, and
    // whether the row is new.
    std::unordered_map<const ClientDataSet *, std::vector<std::pair<int, bool>>> m_coletadas;
    struct GravacaoVisao
    {
        std::unique_ptr<PreparedStatement> insercao;
        std::vector<int> campos;
    };
    std::unordered_map<const ClientDataSet *, GravacaoVisao> m_gravacoes;
    std::unordered_map<QString, std::unique_ptr<PreparedStatement>> m_comandos; // by text, for Comando
    GravacaoVisao &PrepararGravacao(ClientDataSet &visao);

    TdmImportacao &m_dm;
    CargaImportacao &m_carga;
    TDmConexao &m_conexao;
    RegrasRegistro m_regras;
    ListaErros &m_erros;

    QHash<const ClientDataSet *, QSet<int>> m_rejeitados;
    QSet<int> m_planosRejeitados;
    QSet<int> m_vinculosRejeitados; // lines of the staged links marked rejected
    std::unique_ptr<PreparedStatement> m_savepoint[3];
    // While a block of phase 1 is written, its rows go to the engine together.
    std::unique_ptr<StatementBatch> m_lote;
    // Removing a plan's assistance data, one statement a table, prepared
    // once for each phase-2 writing.
    std::vector<std::unique_ptr<PreparedStatement>> m_apagarFase2;

    std::optional<PlanoAtual> m_plano;
    int m_linhasDoBloco = 0; // lines of the loop the last block wrote
    // The identifier the next new plan takes: the largest stored one plus
    // one, read again after a plan is removed or a block undone. While the
    // writing's transaction holds the database no one else adds a plan.
    std::optional<int> m_proximoIdPlano;
    // Stored plans by their code (case-folded), kept up to date as plans
    // are written: the code column has no index.
    QHash<QString, int> m_planosGravados;

    std::vector<TExclCob> m_pendentes;
    std::vector<TExclCob> m_pendentesNoInicioDaLinha;
    bool m_relatouExclusao = false;
    bool m_filhoExclusaoGravado = false;
    QSet<QString> m_partesColetadas;
    QSet<QPair<int, int>> m_itensAtendimento;
    QSet<int> m_indicesReajuste;

    QSet<int> m_planosSemVinculos; // plans whose stored links were removed
    bool m_gravandoVinculos = false;
    QSet<qint64> m_vinculosColetados; // every link collected, to store each once
    // The links collected since the last batch was written: plan, establishment.
    std::vector<std::pair<int, int>> m_vinculosAGravar;
    QHash<QString, int> m_planosImportados; // stored plans by case-folded code
    struct
    {
        QString codigo;
        std::optional<int> plano;
    } m_vinculoAnterior; // the plan of the link line before
    QHash<QString, int> m_estabelecimentos;
    int m_tamanhoLote = 1000;
    int m_vinculosNoLote = 0;
};
