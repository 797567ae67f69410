// Writing phase 2: each accepted plan reference that phase 1 brought in has
// its assistance data replaced by the file's; its phase-1 data stays.

#include "CargaImportacao.h"
#include "CriticaImportacao.h"
#include "GravacaoImportacao.h"
#include "MessageError.h"
#include "UDmConexao.h"
#include "UdmImportacao.h"
#include "UdmPlanoAntigo.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "db/DbError.h"
#include "db/DbErrorText.h"
#include "interaction/Presenter.h"

#include <QSqlError>

namespace {

constexpr int LinhasPorEventos = 1;
// Tested only at plan lines, so a view may pass this size within one plan.
constexpr int LimiteVisao = 1000;

void Definir(ClientDataSet &visao, const char *campo, const QVariant &valor)
{
    visao.fieldByName(QLatin1String(campo)).setValue(valor);
}

} // namespace

// Writes line by line, with no block writer. Coverage exclusions are not written when read: they
// wait in m_pendentes until a text line, a part line, the next plan or the end of the phase needs
// them.
bool GravacaoImportacao::GravarFase2()
{
    const LinhasImportacao &linhas = m_dm.cdsImportacao;
    if (PrepararProgresso)
        PrepararProgresso(true, 0, linhas.recordCount());
    m_plano.reset();
    m_pendentes.clear();
    m_relatouExclusao = false;
    bool gravou = false;
    try {
        LerRejeitados();
        LerPlanosGravados();
        // The allowed pairs of exclusion item and attendance type, kept in memory for
        // GravarParteExclusao to test each type 7 line.
        m_itensAtendimento.clear();
        ClientDataSet &pares = m_dm.cdsRlItemExclAtend;
        for (pares.first(); !pares.eof(); pares.next())
            m_itensAtendimento.insert({pares.fieldByName(QStringLiteral("id_item_excl_cobert")).asInteger(),
                                       pares.fieldByName(QStringLiteral("id_tipo_atend")).asInteger()});
        for (ClientDataSet *visao : m_dm.VisoesGravacao())
            ReabrirVisao(*visao);
        PrepararApagarFase2();

        const auto gravarLinha = [this](int d) {
            // A copy of the queue as it was before the line. If the line fails, exclusions it
            // marked as inserted go back to waiting, since their rows are discarded.
            m_pendentesNoInicioDaLinha = m_pendentes;
            GravarLinhaFase2(d);
            GravarPendentes();
        };
        // After a failure the exclusions of the lines before it are still written.
        const auto aoFalhar = [this] {
            // The order matters: the failed line's rows are dropped first, then the queue is
            // restored, and only then are the waiting exclusions written. Discarding later could
            // take those along.
            DescartarVisoes();
            m_pendentes = m_pendentesNoInicioDaLinha;
            EncerrarPlano();
        };
        // No plan line follows the last plan, so its waiting exclusions are written here, before
        // the phase is marked.
        gravou = PercorrerLinhas(gravarLinha, LinhasPorEventos, nullptr, aoFalhar) && ConcluirFase([this] {
                     EncerrarPlano();
                     MarcarFase(2);
                 });
    } catch (...) {
        m_pendentes.clear();
        Encerrar();
        throw;
    }
    m_pendentes.clear();
    Encerrar();
    return gravou;
}

// Each line needs its own acceptance mark and a current plan; without either it is passed over
// with no message. Types 5 and 6 share one critique table, because a type 6 line completes the
// exclusion announced by a type 5 line.
void GravacaoImportacao::GravarLinhaFase2(int d)
{
    switch (d) {
    case 2:
        GravarPlanoFase2();
        break;
    case 3:
        if (RegistroAceito(m_dm.cdsCriticaClaCobAssist, NumeroLinha()) && m_plano)
            GravarClausulaAssistencial(QStringLiteral("INSERT INTO TB_CLAUSULA_COBERTURA_ASSISTENCIAL "
                                                      "(id_plano_antigo, de_clau_cobe_assi) VALUES (?, ?)"),
                                       QLatin1Char('3'));
        break;
    case 4:
        if (RegistroAceito(m_dm.cdsCriticaClaExclusao, NumeroLinha()) && m_plano)
            GravarClausulaAssistencial(
                QStringLiteral("INSERT INTO TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) VALUES (?, ?)"),
                QLatin1Char('4'));
        break;
    case 5:
        if (RegistroAceito(m_dm.cdsCriticaExcCobert, NumeroLinha()) && m_plano)
            GuardarExclusao();
        break;
    case 6:
        if (RegistroAceito(m_dm.cdsCriticaExcCobert, NumeroLinha()) && m_plano)
            GravarExclusoesPendentes(Colunas(14, 6));
        break;
    case 7:
        if (RegistroAceito(m_dm.cdsCriticaAtendExcCobert, NumeroLinha()) && m_plano)
            GravarParteExclusao(d);
        break;
    case 8:
        if (RegistroAceito(m_dm.cdsCriticaEspecExcCobert, NumeroLinha()) && m_plano)
            GravarParteExclusao(d);
        break;
    case 9:
        if (RegistroAceito(m_dm.cdsCriticaDiagExcCobert, NumeroLinha()) && m_plano)
            GravarParteExclusao(d);
        break;
    default:
        break;
    }
}

// Closes the plan before, then makes the one at the cursor current once its old phase-2 data is
// deleted. The plan's own row is not touched. A missing code, name or identifier is only reported
// here; whether the plan is written depends on its acceptance mark and on its being stored.
void GravacaoImportacao::GravarPlanoFase2()
{
    if (!m_pendentes.empty())
        EncerrarPlano();
    m_pendentes.clear();
    // The plan before this one is complete: it stays even if this line fails.
    MarcarLinha();
    // The copy taken at the start of this line still holds the previous plan's exclusions as
    // waiting. They have just been written, so restoring them after a failure would insert them a
    // second time.
    m_pendentesNoInicioDaLinha.clear();
    for (ClientDataSet *visao : m_dm.VisoesGravacao())
        if (visao->recordCount() > LimiteVisao)
            ReabrirVisao(*visao);

    const QString codigo = Colunas(14, 20).trimmed();
    const QString inicio = QStringLiteral("Plano da linha ") + QString::number(NumeroLinha()) + QStringLiteral(": ") + codigo;
    if (codigo.isEmpty())
        m_erros.append(inicio + QStringLiteral(" :Registro dados do plano antigo - Número do registro do plano na "
                                               "operadora não informado."));
    if (Colunas(34, 60).trimmed().isEmpty())
        m_erros.append(inicio + QStringLiteral(": Registro dados do plano antigo - Nome plano não informado."));
    if (Colunas(5, 9).trimmed().isEmpty())
        m_erros.append(inicio + QStringLiteral(" :Registro dados do plano antigo - Número único identificador do "
                                               "plano antigo no sistema não informado."));

    // The code is already trimmed, so this matches the key ChaveCodigo builds in phase 1: "AB1" is
    // looked up as "ab1".
    const auto gravado = m_planosGravados.constFind(codigo.toCaseFolded());
    if (!RegistroAceito(m_dm.cdsCriticaPlanoAntigo, NumeroLinha()) || gravado == m_planosGravados.cend()) {
        // With no current plan, the lines up to the next plan line are skipped instead of joining
        // the previous plan.
        m_plano.reset();
        return;
    }
    const int id = gravado.value();
    if (!ApagarDadosFase2(id))
        Falhar(QStringLiteral("Não foi possível excluir os dados da fase 2 do plano ") + codigo + QLatin1Char('.'));
    m_plano = PlanoAtual{codigo, id, NumeroLinha()};
    // These three belong to a single plan: whether an exclusion error was reported, whether a part
    // line was seen, and which parts were already collected.
    m_relatouExclusao = false;
    m_filhoExclusaoGravado = false;
    m_partesColetadas.clear();
}

// Prepares one DELETE per table, to be run again for each plan with its id. ApagarDadosFase2 runs
// them in the order of this list.
void GravacaoImportacao::PrepararApagarFase2()
{
    m_apagarFase2.clear();
    // Parts first: their rows name the exclusion they belong to.
    for (const char *tabela : {"TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "TB_CLAUSULA_EXCLUSAO",
                               "RL_ATENDIMENTO_EXCL_COBERT", "RL_DIAGNOSTICO_EXCL_COBERT",
                               "RL_ESPECIALIDADE_EXCL_COBERT", "TB_EXCLUSAO_COBERTURA"}) {
        m_apagarFase2.push_back(std::make_unique<PreparedStatement>(
            m_conexao.ADOConnection,
            QStringLiteral("DELETE FROM ") + QLatin1String(tabela) + QStringLiteral(" WHERE id_plano_antigo = ?")));
    }
}

// Stops at the first table that fails, shows the engine's message and returns false; the tables
// before it have already been cleared for this plan.
bool GravacaoImportacao::ApagarDadosFase2(int id)
{
    for (const auto &consulta : m_apagarFase2) {
        consulta->bind(0, id);
        if (!consulta->exec()) {
            presenter().errorBox(DbErrorText::engineDetail(consulta->lastError()));
            return false;
        }
    }
    return true;
}

// Serves both clause tables: the statement must take the plan's id and then the text, which starts
// at column 23 in either line type.
void GravacaoImportacao::GravarClausulaAssistencial(const QString &insercao, QChar tipo)
{
    Executar(insercao,
             {m_plano->id, m_carga.LerTextoMultilinha(tipo, 23, ModoLeituraTexto::Gravacao, ChavePlanoDaLinha())},
             UpdateKind::Insert);
}

// Queues the exclusion instead of inserting it, because a type 6 line may still bring the text
// that belongs in the same row.
void GravacaoImportacao::GuardarExclusao()
{
    TExclCob exclusao;
    // Later lines are matched by this text exactly as it stands in the file, not by its numeric
    // value.
    exclusao.chave = Colunas(14, 6);
    exclusao.sequencial = N(14, 6);
    exclusao.idPlano = m_plano->id;
    exclusao.item = N(20, 2);
    exclusao.tipo = N(22, 1);
    // Type 1 has no yearly quantity: the file's columns are ignored and "000" is stored as 0. For
    // other types "005" becomes 5.
    exclusao.quantidade = exclusao.tipo == 1 ? QStringLiteral("000") : Colunas(23, 3);
    // Only item 28 carries a description of other items; for the rest it stays empty.
    if (exclusao.item == 28)
        exclusao.outrosItens = Colunas(26, 80);
    m_pendentes.push_back(exclusao);
}

// Given a sequence, inserts the first queued exclusion with that key, together with the text at
// the cursor; a key that matches none does nothing. Without a sequence, inserts every exclusion
// still waiting, with no text. One already inserted is not inserted again.
void GravacaoImportacao::GravarExclusoesPendentes(const std::optional<QString> &sequencia)
{
    for (TExclCob &exclusao : m_pendentes) {
        if (sequencia && exclusao.chave != *sequencia)
            continue;
        if (!exclusao.inserida) {
            // The id is taken before the row is built, so it can be kept for the part lines that
            // must name this exclusion.
            const int id = m_regras.planoAntigo.NovoIdExclusao();
            ClientDataSet &exclusoes = m_dm.cdsExcCobert;
            exclusoes.append();
            Definir(exclusoes, "id_excl_cobertura", id);
            Definir(exclusoes, "id_plano_antigo", exclusao.idPlano);
            Definir(exclusoes, "id_item_excl_cobert", exclusao.item);
            Definir(exclusoes, "id_tipo_excl_cobert", exclusao.tipo);
            Definir(exclusoes, "nr_quant_por_ano", exclusao.quantidade.trimmed().toInt());
            if (sequencia)
                Definir(exclusoes, "de_outras_excl_cobert",
                        m_carga.LerTextoMultilinha(Colunas(4, 1).at(0), 29, ModoLeituraTexto::Gravacao,
                                                   ChavePlanoDaLinha()));
            Definir(exclusoes, "de_outros_itens_excl_cobert", exclusao.outrosItens);
            Postar(exclusoes);
            // Set after Postar, so an exclusion whose row failed is not taken as inserted.
            exclusao.idExclusao = id;
            exclusao.inserida = true;
        }
        if (sequencia)
            return;
    }
}

// Writes what the plan still has waiting and flushes the views. The queue is not emptied here; a
// second call inserts no exclusion twice, because each one is marked.
void GravacaoImportacao::EncerrarPlano()
{
    if (std::any_of(m_pendentes.begin(), m_pendentes.end(), [](const TExclCob &e) { return !e.inserida; }))
        GravarExclusoesPendentes(std::nullopt);
    GravarPendentes();
}

// Adds an attendance type, specialty or diagnosis to an exclusion of the current plan. An unknown
// sequence or a pair not allowed is reported and the line dropped; the plan goes on.
void GravacaoImportacao::GravarParteExclusao(int d)
{
    if (!m_filhoExclusaoGravado) {
        // Parts store the id of their exclusion, so the plan's first part line has the waiting
        // exclusions inserted, giving them their ids.
        m_filhoExclusaoGravado = true;
        GravarExclusoesPendentes(std::nullopt);
    }
    const QString chave = Colunas(14, 6);
    const auto exclusao = std::find_if(m_pendentes.begin(), m_pendentes.end(),
                                       [&](const TExclCob &e) { return e.chave == chave; });
    if (exclusao == m_pendentes.end()) {
        RelatarExclusao(QStringLiteral("Número sequencial da Exclusão de Cobertura inválido."));
        return;
    }
    ClientDataSet *visao = nullptr;
    const char *campo = nullptr;
    QVariant valor;
    switch (d) {
    case 7:
        valor = N(20, 2);
        // For example, item 5 with attendance type 2 is written only if the pair (5, 2) was loaded
        // at the start of the phase.
        if (!m_itensAtendimento.contains({exclusao->item, valor.toInt()})) {
            RelatarExclusao(QStringLiteral("Tipo de Atendimento não se vincula ao item de Exclusão de Cobertura."));
            return;
        }
        visao = &m_dm.cdsAtendExcCobert;
        campo = "id_tipo_atend";
        break;
    case 8:
        valor = N(20, 5);
        visao = &m_dm.cdsEspecExcCobert;
        campo = "id_especialidade";
        break;
    // Reached by type 9, the one other type that calls this method. The diagnosis stays text, so
    // letters and leading zeros are kept.
    default:
        valor = Colunas(20, 3);
        visao = &m_dm.cdsDiagExcCobert;
        campo = "cd_diagnostico";
        break;
    }
    // Identifies the part within the plan: attendance type 2 of exclusion 41 gives "7|41|2". A
    // repeated part is skipped without a message, and diagnoses differing only in letter case
    // count as repeated.
    const QString coletada = QString::number(d) + QLatin1Char('|') + QString::number(exclusao->idExclusao)
                             + QLatin1Char('|') + valor.toString().toCaseFolded();
    if (m_partesColetadas.contains(coletada))
        return;
    try {
        visao->append();
        Definir(*visao, "id_excl_cobertura", exclusao->idExclusao);
        Definir(*visao, "id_plano_antigo", m_plano->id);
        Definir(*visao, campo, valor);
        if (d == 7)
            Definir(*visao, "id_item_excl_cobert", exclusao->item);
        Postar(*visao);
    } catch (const std::exception &erro) {
        // The half-filled row is cancelled so it does not stay in the view; the error becomes a
        // line of the list and the following lines are still written.
        visao->cancel();
        m_erros.append(QStringLiteral("Plano da linha ") + QString::number(m_plano->linha) + QStringLiteral(": ")
                       + m_plano->codigo + QStringLiteral("  ") + errorMessage(erro));
        return;
    }
    // Recorded only after Postar succeeds, so a later line with the same part may still be tried
    // after a failure.
    m_partesColetadas.insert(coletada);
}

// Reports at most one exclusion problem per plan: both messages share the flag, which
// GravarPlanoFase2 clears when it makes a plan current. Needs a current plan for the line number
// and code.
void GravacaoImportacao::RelatarExclusao(const QString &texto)
{
    if (m_relatouExclusao)
        return;
    m_relatouExclusao = true;
    m_erros.append(QStringLiteral("Plano da linha ") + QString::number(m_plano->linha) + QStringLiteral(": ")
                   + m_plano->codigo + QStringLiteral(": ") + texto);
}
