// Writing phase 1: each accepted plan replaces the stored plan of its code,
// with everything that hangs from it; its clauses and bands follow it.

#include "CargaImportacao.h"
#include "CriticaImportacao.h"
#include "GravacaoImportacao.h"
#include "MessageError.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "UdmImportacao.h"
#include "UdmPlanoAntigo.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "data/UpdateRefusal.h"

#include <algorithm>
#include <optional>

namespace {

// Lines between two turns of the user interface's pending events.
constexpr int LinhasPorEventos = 1;
// Plans a block of lines writes at most. SQLite's savepoint keeps the
// original of every page it changes, and consecutive plans change the same
// pages; the server takes a block in a few round trips, whatever its size.
int PlanosPorBloco(Engine motor)
{
    // The limit counts plans, not lines: the clauses and bands read with each plan come on top of
    // it.
    return motor == Engine::SQLite ? 64 : 256;
}

// Key of a plan code in m_planosGravados: " ab1" and "AB1 " give the same key. LerPlanosGravados
// builds its keys with the same trim and case folding, and the two must stay alike or stored plans
// are no longer found.
QString ChaveCodigo(const QString &codigo)
{
    return codigo.trimmed().toCaseFolded();
}

const QString InsercaoImpacto = QStringLiteral(
    "INSERT INTO TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, id_tipo_clau_impa_financ, de_clau_financ) VALUES (?, ?, ?)");
const QString InsercaoFaixa = QStringLiteral(
    "INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, pc_reajuste) VALUES (?, ?, ?, ?)");

} // namespace

// Where one kind of clause stands in the file and in the plan's row. The two field names go into
// the UPDATE text as they are, so they must remain constant column names.
struct GravacaoImportacao::DefinicaoClausula
{
    const char *campoTipo;
    const char *campoTexto;
    char tipo;  // column 4 of its lines
    int coluna; // where its text begins
    bool comIndice;
};

// The plan row's clauses by line type: PA13, PA15, PA16.
const GravacaoImportacao::DefinicaoClausula *GravacaoImportacao::ClausulaDoTipo(int d)
{
    static const DefinicaoClausula Reajuste{"id_tipo_clau_reaj", "de_clau_Reaj", '3', 25, true};
    static const DefinicaoClausula Rescisao{"id_tipo_clau_reci", "de_clau_reci", '5', 24, false};
    static const DefinicaoClausula Faixas{"id_tipo_clau_faix_etaria", "de_clau_faix_etaria", '6', 24, false};
    switch (d) {
    case 3:
        return &Reajuste;
    case 5:
        return &Rescisao;
    case 6:
        return &Faixas;
    default:
        return nullptr;
    }
}

// Reads the checks' verdicts and the stored plans, then walks the lines, whole plans at a time
// where GravarBlocoFase1 can and line by line elsewhere. True means that every line went through
// and the phase was marked.
bool GravacaoImportacao::GravarFase1()
{
    const LinhasImportacao &linhas = m_dm.cdsImportacao;
    if (PrepararProgresso)
        PrepararProgresso(true, 0, linhas.recordCount());
    // Encerrar leaves the current plan as it is, so a new run has to forget it here.
    m_plano.reset();
    m_proximoIdPlano.reset();
    bool gravou = false;
    try {
        LerRejeitados();
        LerPlanosGravados();
        m_indicesReajuste.clear();
        ClientDataSet &indices = m_dm.qryIndiceReajuste;
        for (indices.first(); !indices.eof(); indices.next())
            m_indicesReajuste.insert(indices.fieldByName(QStringLiteral("id_indice_reajuste")).asInteger());
        for (ClientDataSet *visao : m_dm.VisoesGravacao())
            ReabrirVisao(*visao);

        // Pending view rows are sent within the line's own savepoint, so a refused row is reported
        // with that line's number.
        const auto gravarLinha = [this](int d) {
            GravarLinhaFase1(d);
            GravarPendentes();
        };
        // The phase is marked only when the walk reached the end: a failed line makes
        // PercorrerLinhas return false and ConcluirFase is not called.
        gravou = PercorrerLinhas(gravarLinha, LinhasPorEventos, nullptr, [this] { DescartarVisoes(); },
                                 [this] { return GravarBlocoFase1(); })
            && ConcluirFase([this] { MarcarFase(1); });
    } catch (...) {
        // Views, prepared commands and verdict sets are released on this way out too, before the
        // exception goes on to the caller.
        Encerrar();
        throw;
    }
    Encerrar();
    return gravou;
}

// Writes one line by its type digit, for lines that no block took. Clauses depend on the verdict
// of their plan, bands on the verdict of their own staged row.
void GravacaoImportacao::GravarLinhaFase1(int d)
{
    switch (d) {
    case 2:
        GravarPlanoFase1();
        break;
    case 3:
    case 5:
    case 6:
        GravarClausulaPlano(*ClausulaDoTipo(d));
        break;
    case 4:
        if (!PlanoAceito())
            return;
        // A clause with no plan before it adds a line to the error list but does not fail, so the
        // walk goes on.
        if (!m_plano) {
            AvisarSemPlano();
            return;
        }
        Executar(InsercaoImpacto, ValoresClausulaImpacto(), UpdateKind::Insert);
        break;
    case 7:
        // A band with no current plan is skipped without a message, which is the case after a
        // rejected plan.
        if (!RegistroAceito(m_dm.cdsCriticaFaixaEtaria, NumeroLinha()) || !m_plano)
            return;
        Executar(InsercaoFaixa, ValoresFaixa(), UpdateKind::Insert);
        break;
    default:
        break;
    }
}

QVariantList GravacaoImportacao::ValoresClausulaImpacto()
{
    // Taken before the text, because reading a multi-line text leaves the cursor on the text's
    // last line.
    const int tipoClausula = N(20, 1);
    return {m_plano->id, tipoClausula,
            m_carga.LerTextoMultilinha(QLatin1Char('4'), 24, ModoLeituraTexto::Gravacao, ChavePlanoDaLinha())};
}

QVariantList GravacaoImportacao::ValoresFaixa()
{
    // The percentage comes in hundredths: "01250" in columns 24 to 28 is stored as 12.5.
    return {m_plano->id, N(20, 2), N(22, 2), N(24, 5) / 100.0};
}

// Writes consecutive accepted plans with their lines as one batch, starting at the current line.
// It returns false with nothing written when that line is not such a plan. On success the cursor
// stands on the last line written, from which PercorrerLinhas steps on. On failure it restores the
// members it changed and throws, and TentarBloco undoes the database and the cursor.
bool GravacaoImportacao::GravarBlocoFase1()
{
    if (!PlanoDoBloco())
        return false;
    // What the block changes besides the database, to be put back with it.
    const std::optional<PlanoAtual> planoAntes = m_plano;
    std::vector<std::pair<QString, std::optional<int>>> gravadosAntes;
    LinhasImportacao &linhas = m_dm.cdsImportacao;
    m_linhasDoBloco = 0;
    // While m_lote exists, InserirLinha and Executar add their inserts to it instead of running
    // them.
    m_lote = std::make_unique<StatementBatch>(m_conexao.ADOConnection);
    try {
        for (int planos = 1;; ++planos) {
            // The code's entry is noted before GravarPlanoDoBloco replaces it; an empty optional
            // means that the code was not stored.
            const QString chave = ChaveCodigo(Colunas(14, 20));
            const auto gravado = m_planosGravados.constFind(chave);
            gravadosAntes.emplace_back(chave, gravado == m_planosGravados.cend() ? std::nullopt
                                                                                 : std::optional<int>(gravado.value()));
            GravarPlanoDoBloco();
            if (planos == PlanosPorBloco(m_conexao.ADOConnection.engine()))
                break;
            const int ultima = NumeroLinha();
            // Looks one line ahead. If another accepted plan does not start there, the cursor goes
            // back so that the line is left for the walk.
            linhas.next();
            if (linhas.eof() || !PlanoDoBloco()) {
                linhas.setRecNo(ultima);
                break;
            }
        }
        const bool enviado = m_lote->flush();
        // Copied before the batch that holds it is destroyed.
        const QSqlError recusa = m_lote->lastError();
        m_lote.reset();
        if (!enviado)
            throw MessageError(updateRefusal(recusa, UpdateKind::Insert, m_conexao.ADOConnection.engine()).message);
    } catch (...) {
        // Without this the line-by-line writing that follows would still add its inserts to the
        // failed batch.
        m_lote.reset();
        m_plano = planoAntes;
        // Undone from last to first, so a code met twice gets its oldest state back: with entries
        // "none" and then 41, 41 is put back first and then removed.
        for (auto antes = gravadosAntes.rbegin(); antes != gravadosAntes.rend(); ++antes) {
            if (antes->second)
                m_planosGravados.insert(antes->first, *antes->second);
            else
                m_planosGravados.remove(antes->first);
        }
        throw;
    }
    return true;
}

// A rejected plan does not start a block. It goes through GravarPlanoFase1, which forgets the
// current plan.
bool GravacaoImportacao::PlanoDoBloco()
{
    return N(4, 1) == 2 && RegistroAceito(m_dm.cdsCriticaPlanoAntigo, NumeroLinha());
}

// Gathers a plan's line and the lines that follow it, so that the clauses go into the plan's own
// INSERT rather than into later UPDATEs. The cursor ends on the last line taken.
void GravacaoImportacao::GravarPlanoDoBloco()
{
    const ValoresCampos plano = PrepararPlanoFase1();
    ClientDataSet &planos = m_dm.cdsPlanoAntigo;
    ValoresCampos clausulas;
    const auto definir = [&](const char *campo, const QVariant &valor) {
        const int indice = planos.fieldByName(QLatin1String(campo)).index();
        // A repeated clause type replaces the earlier value, as a second UPDATE would in the
        // line-by-line way.
        const auto definido =
            std::find_if(clausulas.begin(), clausulas.end(), [indice](const auto &c) { return c.first == indice; });
        if (definido != clausulas.end())
            definido->second = valor;
        else
            clausulas.emplace_back(indice, valor);
    };
    // Impact clauses and bands wait here until the plan's row, whose id they carry, has been
    // added.
    std::vector<std::pair<const QString *, QVariantList>> filhos;
    LinhasImportacao &linhas = m_dm.cdsImportacao;
    ++m_linhasDoBloco;
    for (;;) {
        const int ultima = NumeroLinha();
        linhas.next();
        // Past the last line the type counts as 0, which LinhaDoBloco refuses, so the end of the
        // file closes the plan like any foreign line.
        const int d = linhas.eof() ? 0 : N(4, 1);
        if (!LinhaDoBloco(d)) {
            linhas.setRecNo(ultima);
            break;
        }
        // Counts one step per record even when its text spans several lines, as the line-by-line
        // walk does, so the bar advances alike.
        ++m_linhasDoBloco;
        if (const DefinicaoClausula *clausula = ClausulaDoTipo(d)) {
            const ClausulaLida lida = LerClausulaPlano(*clausula);
            definir(clausula->campoTipo, lida.tipo);
            definir(clausula->campoTexto, lida.texto);
            if (lida.indice)
                definir("id_indice_reajuste", *lida.indice);
        } else if (d == 4) {
            filhos.emplace_back(&InsercaoImpacto, ValoresClausulaImpacto());
        } else {
            filhos.emplace_back(&InsercaoFaixa, ValoresFaixa());
        }
    }
    // The plan's row goes first and the rows that refer to it after.
    InserirLinha(planos, plano, clausulas);
    for (const auto &[sql, valores] : filhos)
        Executar(*sql, valores, UpdateKind::Insert);
    GravarPendentes();
}

// Whether a line joins the plan being gathered. A refused one ends the block and is then handled
// alone by GravarLinhaFase1, with m_plano still set for the lines after it.
bool GravacaoImportacao::LinhaDoBloco(int d)
{
    switch (d) {
    case 3:
    case 4:
    case 5:
    case 6:
        return PlanoAceito();
    case 7:
        return RegistroAceito(m_dm.cdsCriticaFaixaEtaria, NumeroLinha());
    default:
        return false;
    }
}

void GravacaoImportacao::GravarPlanoFase1()
{
    // Forgetting the plan keeps the bands of a rejected one from being attached to the plan before
    // it.
    if (!RegistroAceito(m_dm.cdsCriticaPlanoAntigo, NumeroLinha())) {
        m_plano.reset();
        return;
    }
    InserirLinha(m_dm.cdsPlanoAntigo, PrepararPlanoFase1());
}

// Removes the stored plan of the same code, if there is one, and returns the new row's values
// without writing them. It also makes the plan current, so the caller must insert the row before
// anything that refers to it.
GravacaoImportacao::ValoresCampos GravacaoImportacao::PrepararPlanoFase1()
{
    const QString codigo = Colunas(14, 20).trimmed();
    if (const auto gravado = m_planosGravados.constFind(ChaveCodigo(codigo)); gravado != m_planosGravados.cend()) {
        if (!ApagarPlano(gravado.value()))
            Falhar(QStringLiteral("Não foi possível excluir o plano ") + codigo + QStringLiteral(" já cadastrado."));
        m_planosGravados.erase(gravado);
        // ApagarPlano left the view opened on the removed plan.
        ReabrirVisao(m_dm.cdsPlanoAntigo);
    }

    // Each value as the plan view's field takes it, which the row's insert
    // binds in the view's place.
    const ClientDataSet &planos = m_dm.cdsPlanoAntigo;
    ValoresCampos valores;
    // Returns the value as the field converted it, which is what m_plano keeps for the code and
    // the id.
    const auto definir = [&](const char *campo, const QVariant &valor) {
        const int indice = planos.fieldByName(QLatin1String(campo)).index();
        valores.emplace_back(indice, planos.valueFor(indice, valor));
        return valores.back().second;
    };
    definir("nr_reg_oper", Operadora() ? Operadora()->Registro : QString());
    const QString codigoGravado = definir("cd_plano_oper", codigo).toString();
    definir("nm_comercial_plano", Colunas(34, 60).trimmed());
    // Zero in the file means not informed and is stored as null.
    const auto codigoInformado = [&](int coluna) {
        const int valor = N(coluna, 2);
        return valor == 0 ? QVariant() : QVariant(valor);
    };
    definir("id_tipo_contr", codigoInformado(94));
    definir("id_tipo_segm", codigoInformado(96));
    definir("id_tipo_abran", codigoInformado(98));
    definir("id_tipo_moda_financ", codigoInformado(100));
    definir("dt_inic_comerc", Colunas(102, 6));
    definir("dt_fim_comerc", Colunas(108, 6));
    // Segmentations 1, 4 and 8 store "S" whatever column 114 holds; the others take that column,
    // or null when it is blank.
    const int segmentacao = N(96, 2);
    const auto seInformado = [&](int coluna) {
        const QString valor = Colunas(coluna, 1);
        return valor.trimmed().isEmpty() ? QVariant() : QVariant(valor);
    };
    if (segmentacao == 1 || segmentacao == 4 || segmentacao == 8)
        definir("lg_plano_reembolso", QStringLiteral("S"));
    else
        definir("lg_plano_reembolso", seInformado(114));
    definir("lg_fm_coparticipacao", seInformado(115));
    definir("lg_fm_franquia", seInformado(116));
    definir("lg_novo", QStringLiteral("S"));
    // Asked for after the deletion above, since ApagarPlano drops the id counter.
    const int id = definir("id_plano_antigo", NovoIdPlano()).toInt();

    m_plano = PlanoAtual{codigoGravado, id, NumeroLinha()};
    // A later line with the same code finds this id as the stored plan.
    m_planosGravados.insert(ChaveCodigo(codigo), id);
    return valores;
}

// Reads type, text and index in that order: the type stands on the clause's first line, the index
// on the line where reading the text ends.
GravacaoImportacao::ClausulaLida GravacaoImportacao::LerClausulaPlano(const DefinicaoClausula &clausula)
{
    ClausulaLida lida;
    lida.tipo = N(20, 1);
    lida.texto = m_carga.LerTextoMultilinha(QLatin1Char(clausula.tipo), clausula.coluna, ModoLeituraTexto::Gravacao,
                                            ChavePlanoDaLinha());
    // The index, read on the text's last line, is stored only when it is a
    // known one; anything else leaves it as it was.
    if (clausula.comIndice && lida.tipo == 1) {
        // A column that does not convert to a number is no reason to fail the clause, so the index
        // just stays unset.
        try {
            if (const int lido = N(21, 1); m_indicesReajuste.contains(lido))
                lida.indice = lido;
        } catch (const std::exception &) {
        }
    }
    return lida;
}

// The line-by-line counterpart of the clauses in GravarPlanoDoBloco: the plan's row is already in
// the table and is updated by its id.
void GravacaoImportacao::GravarClausulaPlano(const DefinicaoClausula &clausula)
{
    if (!PlanoAceito())
        return;
    if (!m_plano) {
        AvisarSemPlano();
        return;
    }
    const ClausulaLida lida = LerClausulaPlano(clausula);
    // For a PA13 line with a known index this gives "id_tipo_clau_reaj = ?, de_clau_Reaj = ?,
    // id_indice_reajuste = ?". The values below are bound in this order, with the plan's id last.
    const QString atribuicoes = QLatin1String(clausula.campoTipo) + QStringLiteral(" = ?, ")
        + QLatin1String(clausula.campoTexto) + QStringLiteral(" = ?")
        + (lida.indice ? QStringLiteral(", id_indice_reajuste = ?") : QString());
    const QString sql = QStringLiteral("UPDATE TB_PLANO_ANTIGO SET ") + atribuicoes
        + QStringLiteral(" WHERE id_plano_antigo = ?");
    const int alteradas = lida.indice
        ? Executar(sql, {lida.tipo, lida.texto, *lida.indice, m_plano->id}, UpdateKind::Modify)
        : Executar(sql, {lida.tipo, lida.texto, m_plano->id}, UpdateKind::Modify);
    // No row changed means that the current plan is not in the table, which fails the line.
    if (alteradas == 0)
        throw MessageError(notFoundMessage());
}

void GravacaoImportacao::AvisarSemPlano()
{
    // Called before the clause's text is read, so the number is that of the clause's first line.
    m_erros.append(QStringLiteral("Não foi encontrada a linha \"Dados Econômico-Financeiros dos Planos Antigos\" "
                                  "referente a linha ")
                   + QString::number(NumeroLinha()) + QStringLiteral(" do arquivo."));
}
