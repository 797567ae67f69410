/*
 * Walks the lines of an import file and writes them under savepoints, so that a failure undoes one
 * line or one block and keeps what came before. A phase passes PercorrerLinhas its line writer
 * and, if it has one, a block writer, which is tried first and falls back to single lines. Rows
 * reach the database through direct inserts, through a batch while one is open, or through views
 * whose pending rows GravarPendentes sends. The verdicts of the checks are read into sets
 * beforehand, and Encerrar releases what a run held.
 */
#include "GravacaoImportacao.h"

#include "CargaImportacao.h"
#include "CriticaImportacao.h"
#include "ErroConversao.h"
#include "MessageError.h"
#include "UDmConexao.h"
#include "UdmControle.h"
#include "UdmImportacao.h"
#include "UdmPlanoAntigo.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "data/Field.h"
#include "data/FieldFormat.h"
#include "data/UpdateRefusal.h"
#include "db/DbError.h"

#include <QSqlError>
#include <algorithm>

namespace {

// The values index both TextoSavepoint and m_savepoint, so the three must keep the same order.
enum ComandoSavepoint { Abrir, Liberar, Desfazer };

const char *const TextoSavepoint[] = {"SAVEPOINT linha_importacao", "RELEASE linha_importacao",
                                      "ROLLBACK TO linha_importacao"};

} // namespace

// Hooks the plan view so that deleting a plan first deletes the rows that hang from it;
// ApagarPlano relies on this.
GravacaoImportacao::GravacaoImportacao(TdmImportacao &dm, CargaImportacao &carga, TDmConexao &conexao,
                                       const RegrasRegistro &regras, ListaErros &erros)
    : m_dm(dm), m_carga(carga), m_conexao(conexao), m_regras(regras), m_erros(erros)
{
    m_dm.cdsPlanoAntigo.beforeDelete = [this](ClientDataSet &plano) {
        ApagarFilhos(plano.fieldByName(QStringLiteral("id_plano_antigo")).asInteger());
    };
}

GravacaoImportacao::~GravacaoImportacao()
{
    // The handler holds this object's address and the view belongs to the data module, so it must
    // not stay behind.
    m_dm.cdsPlanoAntigo.beforeDelete = nullptr;
}

// Returns true when every line was written. At the first failure it undoes that line, reports it,
// lets aoFalhar write what the phase still owes, confirms the transaction with the earlier lines
// in it and returns false.
bool GravacaoImportacao::PercorrerLinhas(const std::function<void(int d)> &gravarLinha, int linhasPorEventos,
                                        const std::function<void()> &depoisDaLinha,
                                        const std::function<void()> &aoFalhar,
                                        const std::function<bool()> &gravarBloco)
{
    LinhasImportacao &linhas = m_dm.cdsImportacao;
    const int total = linhas.recordCount();
    // Prepared once for the whole walk, since each line or block uses them; Encerrar releases
    // them.
    for (int i = 0; i < 3; ++i)
        m_savepoint[i] = std::make_unique<PreparedStatement>(m_conexao.ADOConnection, QString::fromLatin1(TextoSavepoint[i]));
    int desdeEventos = 0;
    linhas.first();
    while (!linhas.eof()) {
        // A block leaves the cursor on its last line, so one step reaches the first line not yet
        // written. When it writes nothing, the same line is written alone below.
        if (gravarBloco && TentarBloco(gravarBloco)) {
            linhas.next();
            if (MostrarProgresso)
                for (int i = 0; i < m_linhasDoBloco; ++i)
                    MostrarProgresso(total, Importando);
            // The whole block counts towards the next turn of events, but gives at most one turn,
            // however many lines it took.
            desdeEventos += m_linhasDoBloco;
            if (desdeEventos >= linhasPorEventos) {
                desdeEventos = 0;
                if (ProcessarEventos)
                    ProcessarEventos();
            }
            continue;
        }
        // Kept from the start, because writing a multi-line text moves the cursor and the message
        // must name the line where the record begins.
        const int numero = NumeroLinha();
        try {
            AbrirLinha();
            gravarLinha(N(4, 1));
            FecharLinha();
            if (depoisDaLinha)
                depoisDaLinha();
        } catch (const std::exception &erro) {
            // The line's savepoint is closed before another one is opened for aoFalhar.
            DesfazerLinha();
            m_erros.append(QStringLiteral("Não foi possível gravar a linha ") + QString::number(numero)
                           + QStringLiteral(" do arquivo: ") + errorMessage(erro));
            if (aoFalhar) {
                // What the phase still writes after a failure goes in a savepoint of its own.
                try {
                    AbrirLinha();
                    aoFalhar();
                    FecharLinha();
                } catch (const std::exception &erroFinal) {
                    DesfazerLinha();
                    m_erros.append(errorMessage(erroFinal));
                }
            }
            // The lines written before the failed one stay.
            m_conexao.ConfirmarTransacao();
            return false;
        }
        linhas.next();
        if (MostrarProgresso)
            MostrarProgresso(total, Importando);
        if (++desdeEventos >= linhasPorEventos) {
            desdeEventos = 0;
            if (ProcessarEventos)
                ProcessarEventos();
        }
    }
    return true;
}

// Runs a block writer under one savepoint. A failure is not reported here: database, views and
// cursor go back to where the block began, and the walk then writes the same lines one by one, so
// that an error that comes up again is reported with its own line number.
bool GravacaoImportacao::TentarBloco(const std::function<bool()> &gravarBloco)
{
    const int inicio = NumeroLinha();
    m_linhasDoBloco = 0;
    try {
        AbrirLinha();
        const bool gravou = gravarBloco();
        FecharLinha();
        return gravou;
    } catch (const std::exception &) {
        DesfazerLinha();
        DescartarVisoes();
        // The block may have stopped many lines further on.
        m_dm.cdsImportacao.setRecNo(inicio);
        return false;
    }
}

// The savepoint is set inside the transaction, so releasing it keeps the changes but leaves the
// commit to the transaction.
void GravacaoImportacao::AbrirLinha()
{
    m_conexao.IniciarTransacao();
    if (!m_savepoint[Abrir]->exec())
        throw DbError(m_savepoint[Abrir]->lastError().text());
}

void GravacaoImportacao::FecharLinha()
{
    if (!m_savepoint[Liberar]->exec())
        throw DbError(m_savepoint[Liberar]->lastError().text());
}

// Fixes what the current line has written so far: a later failure undoes only what follows this
// call. It needs an open savepoint and leaves a new one open.
void GravacaoImportacao::MarcarLinha()
{
    FecharLinha();
    AbrirLinha();
}

// Undoes the database work since the last AbrirLinha. Rows already posted in the views stay
// pending; DescartarVisoes drops those.
void GravacaoImportacao::DesfazerLinha()
{
    // The ids handed out may belong to rows that are undone now, so the next one is asked for
    // anew.
    m_proximoIdPlano.reset();
    for (ClientDataSet *visao : m_dm.VisoesGravacao())
        if (visao->isActive())
            visao->cancel();
    if (m_conexao.ADOConnection.inTransaction()) {
        // Rolling back to a savepoint leaves it in place, so it is released as well and does not
        // pile up under the next one.
        m_savepoint[Desfazer]->exec();
        m_savepoint[Liberar]->exec();
    }
}

void GravacaoImportacao::DescartarVisoes()
{
    for (ClientDataSet *visao : m_dm.VisoesGravacao())
        if (visao->isActive())
            visao->cancelUpdates();
    // These entries are positions of rows that the views have just dropped.
    m_coletadas.clear();
    m_vinculosAGravar.clear();
}

// Runs a phase's closing step in a savepoint of its own. If it fails, only that step is undone and
// the written lines are confirmed, but the phase returns false; the message carries no line number
// because no line is at fault.
bool GravacaoImportacao::ConcluirFase(const std::function<void()> &concluir)
{
    try {
        AbrirLinha();
        concluir();
        FecharLinha();
        return true;
    } catch (const std::exception &erro) {
        DesfazerLinha();
        DescartarVisoes();
        m_erros.append(errorMessage(erro));
        m_conexao.ConfirmarTransacao();
        return false;
    }
}

void GravacaoImportacao::LerPlanosGravados()
{
    m_planosGravados.clear();
    SqlQuery &q = m_conexao.qryGeneric;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT id_plano_antigo, cd_plano_oper FROM TB_PLANO_ANTIGO"));
    // The key must match ChaveCodigo. If two stored plans share a key, the one read last is kept.
    for (q.open(); !q.eof(); q.next())
        m_planosGravados.insert(q.asString(QStringLiteral("cd_plano_oper")).trimmed().toCaseFolded(),
                                q.asInteger(QStringLiteral("id_plano_antigo")));
    q.close();
}

// Sends the views' unsent rows to the database, in the order VisoesGravacao gives them. Throws at
// the first view with a refused row, and the caller's savepoint undoes the rest.
void GravacaoImportacao::GravarPendentes()
{
    for (ClientDataSet *visao : m_dm.VisoesGravacao()) {
        if (!visao->isActive() || visao->changeCount() == 0)
            continue;
        // New rows posted here, each once, and nothing else: the quick way.
        std::vector<std::pair<int, bool>> &coletadas = m_coletadas[visao];
        // True for an empty list as well, but the count compared next is never zero here. A row
        // posted again later has a second entry that is not new, which sends the view the general
        // way.
        const bool soNovas = std::all_of(coletadas.begin(), coletadas.end(), [](const auto &c) { return c.second; });
        if (int(coletadas.size()) == visao->changeCount() && soNovas) {
            GravarColetadas(*visao, coletadas);
            // The rows are stored now; without this they would still count as changes and be sent
            // again.
            visao->mergeChangeLog();
            coletadas.clear();
            continue;
        }
        coletadas.clear();
        QString recusa;
        // Only the first refusal's message is kept, and it becomes the error of the line.
        visao->onReconcileError = [&recusa](const UpdateError &erro) {
            if (recusa.isEmpty())
                recusa = erro.message;
            return ReconcileAction::Skip;
        };
        const int recusados = visao->applyUpdates(0);
        // The handler refers to a local variable of this turn.
        visao->onReconcileError = nullptr;
        if (recusados > 0)
            throw MessageError(recusa);
    }
}

// Builds a view's INSERT at its first use and keeps it until Encerrar. Only data fields that are
// columns of the updated table take part, so looked-up or calculated ones are left out.
GravacaoImportacao::GravacaoVisao &GravacaoImportacao::PrepararGravacao(ClientDataSet &visao)
{
    GravacaoVisao &gravacao = m_gravacoes[&visao];
    if (!gravacao.insercao) {
        const QString tabela = visao.provider()->updateTable(visao.effectiveSql());
        const TableInfo &info = visao.provider()->tableInfo(tabela);
        QStringList colunas;
        QStringList marcas;
        for (int i = 0; i < visao.fieldCount(); ++i) {
            const FieldDef &def = visao.fieldDef(i);
            if (def.kind != FieldKind::Data || !info.hasColumn(def.name))
                continue;
            // The position in campos is the position of the marker: with campos 0, 2 and 3, field
            // 3 is bound to marker 2.
            gravacao.campos.push_back(i);
            colunas << def.name;
            marcas << QStringLiteral("?");
        }
        gravacao.insercao = std::make_unique<PreparedStatement>(
            m_conexao.ADOConnection, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(tabela, colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))));
    }
    return gravacao;
}

// Inserts the posted rows straight from the view, each found by the bookmark that Postar noted.
void GravacaoImportacao::GravarColetadas(ClientDataSet &visao, const std::vector<std::pair<int, bool>> &linhas)
{
    GravacaoVisao &gravacao = PrepararGravacao(visao);
    PreparedStatement &insercao = *gravacao.insercao;
    for (const auto &linha : linhas) {
        int k = 0;
        for (int campo : gravacao.campos)
            insercao.bind(k++, toSqlValue(visao.valueAt(linha.first, campo), visao.fieldDef(campo).type));
        if (!insercao.exec())
            throw MessageError(updateRefusal(insercao.lastError(), UpdateKind::Insert, m_conexao.ADOConnection.engine()).message);
    }
}

// Inserts one row without passing through the view, whose fields only give names and types.
// Substituicoes wins over valores where both name a field, since it is bound later.
void GravacaoImportacao::InserirLinha(ClientDataSet &visao, const ValoresCampos &valores,
                                      const ValoresCampos &substituicoes)
{
    GravacaoVisao &gravacao = PrepararGravacao(visao);
    PreparedStatement &insercao = *gravacao.insercao;
    // Turns a field's index into its marker. A field that the INSERT does not write is an error
    // rather than a value silently lost.
    const auto posicao = [&](int campo) {
        const auto encontrada = std::find(gravacao.campos.begin(), gravacao.campos.end(), campo);
        if (encontrada == gravacao.campos.end())
            throw MessageError(QStringLiteral("A coluna ") + visao.fieldDef(campo).name
                               + QStringLiteral(" não é gravada pela inclusão da tabela."));
        return int(encontrada - gravacao.campos.begin());
    };
    // The statement is reused, so without this a field not given would keep the previous row's
    // value instead of null.
    for (int k = 0; k < int(gravacao.campos.size()); ++k)
        insercao.bind(k, QVariant());
    for (const auto &[campo, valor] : valores)
        insercao.bind(posicao(campo), toSqlValue(valor, visao.fieldDef(campo).type));
    // Bound as they come, without the field's conversion, just as the clause UPDATE of phase 1
    // binds them.
    for (const auto &[campo, valor] : substituicoes)
        insercao.bind(posicao(campo), valor);
    if (m_lote) {
        // The empty list is there because the values are already bound to the statement.
        if (!m_lote->add(insercao, {}))
            throw MessageError(updateRefusal(m_lote->lastError(), UpdateKind::Insert, m_conexao.ADOConnection.engine()).message);
        return;
    }
    if (!insercao.exec())
        throw MessageError(updateRefusal(insercao.lastError(), UpdateKind::Insert, m_conexao.ADOConnection.engine()).message);
}

// One prepared statement per SQL text, kept until Encerrar. Values must go as parameters, or each
// row would add a statement of its own.
PreparedStatement &GravacaoImportacao::Comando(const QString &sql)
{
    std::unique_ptr<PreparedStatement> &comando = m_comandos[sql];
    if (!comando)
        comando = std::make_unique<PreparedStatement>(m_conexao.ADOConnection, sql);
    return *comando;
}

// Runs a command and returns the number of rows it changed. Changes and deletions run at once even
// while a batch is open, so they must not count on inserts that may still be waiting in it.
int GravacaoImportacao::Executar(PreparedStatement &comando, const QVariantList &valores, UpdateKind tipo)
{
    // An insert of a block goes with the block's others: it adds its row or
    // fails the block.
    if (m_lote && tipo == UpdateKind::Insert) {
        if (!m_lote->add(comando, valores))
            throw MessageError(updateRefusal(m_lote->lastError(), tipo, m_conexao.ADOConnection.engine()).message);
        return 1;
    }
    int k = 0;
    for (const QVariant &valor : valores)
        comando.bind(k++, valor);
    if (!comando.exec())
        throw MessageError(updateRefusal(comando.lastError(), tipo, m_conexao.ADOConnection.engine()).message);
    return comando.rowsAffected();
}

void GravacaoImportacao::Postar(ClientDataSet &visao)
{
    // Read before the post, which ends the insert state. GravarPendentes needs to know whether the
    // row was new.
    const bool nova = visao.state() == DataSetState::Insert;
    visao.post();
    m_coletadas[&visao].emplace_back(visao.bookmark(), nova);
}

void GravacaoImportacao::Falhar(const QString &mensagem) const
{
    throw MessageError(mensagem);
}

// Throws when the mark is refused, so that ConcluirFase reports it and the phase does not count as
// done.
void GravacaoImportacao::MarcarFase(int fase)
{
    TdmControle controle(m_conexao);
    if (!controle.MarcarFaseCriticada(fase, true))
        Falhar(QStringLiteral("Não foi possível marcar a fase ") + QString::number(fase) + QStringLiteral(" como importada."));
}

// Releases the lines, views, statements and verdicts of a run and hides the bar. The list of
// stored plans stays and is filled anew by LerPlanosGravados.
void GravacaoImportacao::Encerrar()
{
    m_dm.cdsImportacao.clear();
    for (ClientDataSet *visao : m_dm.VisoesGravacao())
        visao->close();
    m_savepoint[Abrir].reset();
    m_savepoint[Liberar].reset();
    m_savepoint[Desfazer].reset();
    m_gravacoes.clear();
    m_comandos.clear();
    m_vinculosAGravar.clear();
    m_apagarFase2.clear();
    m_coletadas.clear();
    m_rejeitados.clear();
    m_planosRejeitados.clear();
    m_vinculosRejeitados.clear();
    if (PrepararProgresso)
        PrepararProgresso(false, 0, 0);
}

// Turns the DadosOK marks into sets of line numbers per table, plus the keys of rejected plans,
// for quick lookup during the writing.
void GravacaoImportacao::LerRejeitados()
{
    m_rejeitados.clear();
    m_planosRejeitados.clear();
    for (ClientDataSet *tabela : m_dm.TabelasCritica()) {
        QSet<int> &linhas = m_rejeitados[tabela];
        Field &dadosOK = tabela->fieldByName(QStringLiteral("DadosOK"));
        Field &linha = tabela->fieldByName(QStringLiteral("Linha"));
        // Not every staging table needs to have this field, and only the plan table's keys are
        // used.
        Field *plano = tabela->findField(QStringLiteral("id_plano_antigo"));
        for (tabela->first(); !tabela->eof(); tabela->next()) {
            // Only an explicit "N" rejects; a row left without a mark is taken as accepted.
            if (dadosOK.asString() != QLatin1String("N"))
                continue;
            linhas.insert(linha.asInteger());
            if (tabela == &m_dm.cdsCriticaPlanoAntigo && plano)
                m_planosRejeitados.insert(plano->asInteger());
        }
    }
    // What the checks decided is in the sets now; the staged records are
    // not read again, and the writing is better off with their memory.
    m_dm.EsvaziarRegistrosCritica();
    m_vinculosRejeitados.clear();
    for (const VinculosImportacao::Vinculo &vinculo : m_dm.cdsCriticaRedeHospitalar)
        if (vinculo.dadosOK == VinculosImportacao::DadosOK::Rejeitado)
            m_vinculosRejeitados.insert(vinculo.linha);
}

// A line that was never staged in the table also counts as accepted, since only rejections are
// kept.
bool GravacaoImportacao::RegistroAceito(ClientDataSet &tabela, int linha)
{
    return !m_rejeitados.value(&tabela).contains(linha);
}

// Judges the line by its plan, so a plan's rejection reaches its clauses, which carry the plan's
// staging key.
bool GravacaoImportacao::PlanoAceito()
{
    return !m_planosRejeitados.contains(ChavePlanoDaLinha());
}

// The registry is asked once and the ids then count up, for example 41, 42, 43, until ApagarPlano
// or DesfazerLinha drops the counter.
int GravacaoImportacao::NovoIdPlano()
{
    if (!m_proximoIdPlano)
        m_proximoIdPlano = m_regras.planoAntigo.NovoIdPlano();
    return (*m_proximoIdPlano)++;
}

// Deletes a stored plan and what hangs from it. A plan that is no longer there counts as deleted;
// false means that the database refused. The view is left opened on that id, so the caller reopens
// it.
bool GravacaoImportacao::ApagarPlano(int id)
{
    m_proximoIdPlano.reset();
    ClientDataSet &planos = m_dm.cdsPlanoAntigo;
    ReabrirVisao(planos, id);
    if (planos.isEmpty())
        return true;
    // Fires the beforeDelete handler, so the dependent rows go before the plan's own deletion is
    // applied.
    planos.remove();
    return planos.applyUpdates(0) == 0;
}

// Deletes the rows that hang from a plan, by direct commands that run at once. The exclusions go
// last, because their ids are needed to find the rows below them.
void GravacaoImportacao::ApagarFilhos(int id)
{
    SqlQuery &q = m_conexao.qryGeneric;
    const auto apagar = [&](const QString &tabela, bool porExclusao, int exclusao) {
        q.close();
        q.clearParams();
        q.setSql(QStringLiteral("Delete from ") + tabela + QStringLiteral(" WHERE ID_PLANO_ANTIGO = :ID")
                 + (porExclusao ? QStringLiteral(" AND id_excl_cobertura = :EXCLUSAO") : QString()));
        q.setParam(QStringLiteral("ID"), id);
        if (porExclusao)
            q.setParam(QStringLiteral("EXCLUSAO"), exclusao);
        q.execSQL();
    };
    for (const char *tabela : {"TB_FAIXA_ETARIA", "TB_CLAUSULA_IMPAC_FINANC", "TB_CLAUSULA_COBERTURA_ASSISTENCIAL",
                               "TB_CLAUSULA_EXCLUSAO", "RL_PLANO_ESTAB_SAUDE"})
        apagar(QLatin1String(tabela), false, 0);

    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT ID_EXCL_COBERTURA FROM TB_EXCLUSAO_COBERTURA WHERE ID_PLANO_ANTIGO = :ID"));
    q.setParam(QStringLiteral("ID"), id);
    q.open();
    // Collected first, because the deletions below reuse the same query object.
    QList<int> exclusoes;
    for (; !q.eof(); q.next())
        exclusoes.append(q.asInteger(QStringLiteral("ID_EXCL_COBERTURA")));
    // Three tables for each exclusion: a plan with exclusions 5 and 6 takes six deletions here.
    for (int exclusao : exclusoes)
        for (const char *tabela : {"RL_ATENDIMENTO_EXCL_COBERT", "RL_DIAGNOSTICO_EXCL_COBERT",
                                   "RL_ESPECIALIDADE_EXCL_COBERT"})
            apagar(QLatin1String(tabela), true, exclusao);
    apagar(QStringLiteral("TB_EXCLUSAO_COBERTURA"), false, 0);
}

void GravacaoImportacao::ReabrirVisao(ClientDataSet &visao, const QVariant &idPlano)
{
    // The noted bookmarks point to rows of the view's old contents and would mean nothing after it
    // reopens.
    m_coletadas.erase(&visao);
    visao.close();
    visao.params().setValue(QStringLiteral("ID_PLANO_ANTIGO"), idPlano);
    visao.open();
}

const QString &GravacaoImportacao::Linha() const
{
    return m_dm.cdsImportacao.linha();
}

// The same number the staging tables keep in Linha, which is how RegistroAceito matches a line to
// its verdict.
int GravacaoImportacao::NumeroLinha() const
{
    return m_dm.cdsImportacao.recNo();
}

// Columns count from 1, so Colunas(14, 20) takes characters 14 to 33. A line that ends earlier
// gives a shorter or empty text, not an error.
QString GravacaoImportacao::Colunas(int coluna, int largura) const
{
    return Linha().mid(coluna - 1, largura);
}

// The same column count from 1, turned into the zero-based position that ParteInteira is given.
int GravacaoImportacao::N(int coluna, int largura) const
{
    return ParteInteira(Linha(), coluna - 1, largura);
}

// The key that ties the line to its staged plan. It is not the id the plan gets in the database,
// which phase 1 keeps in m_plano.
int GravacaoImportacao::ChavePlanoDaLinha() const
{
    return m_dm.cdsImportacao.idPlanoAntigo();
}
