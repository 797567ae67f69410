// The checks before a file is generated: every plan through the registry's
// rules of phases 1 and 2 and the code tables, and for phase 3 the
// establishments, repeated CNPJs and each plan's network.
#include "UdmExportacao.h"

#include "UDmConexao.h"
#include "UTOperadora.h"
#include "UdmEstabSaude.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "data/Field.h"
#include "db/SqlQuery.h"
#include "interaction/Presenter.h"

#include <QSet>
#include <algorithm>

namespace {

QString texto(const ClientDataSet &ds, const char *campo)
{
    return ds.fieldByName(QLatin1String(campo)).asString();
}

int numero(const ClientDataSet &ds, const char *campo)
{
    return ds.fieldByName(QLatin1String(campo)).asInteger();
}

// The user interface gets a turn after this many exclusions.
constexpr int ExclusoesEntreEventos = 51;

} // namespace

// Starts from a fresh object, so nothing held from an earlier run takes part in the lookups.
void TdmExportacao::AbrirListasReferencia()
{
    m_codigos = CodigosExistentes();
}

// Replacing the object lets go of whatever the checks left in it.
void TdmExportacao::FecharListasReferencia()
{
    m_codigos = CodigosExistentes();
}

// Fills in the registry number of the plan under the cursor when it is blank, both in the database
// and in the loaded row. A number that is present is left alone, even if it differs from the
// operator's; CriticarFase1 reports that case.
void TdmExportacao::CorrigirRegistro()
{
    if (!texto(cdsPlanoAntigo, "nr_reg_oper").trimmed().isEmpty())
        return;
    const QString registro = Operadora() ? Operadora()->Registro : QString();
    const bool lendo = m_leitura.has_value();
    // The open read transaction is ended first so that the update runs outside it; a new one is
    // begun afterwards only if there was one before.
    if (lendo) {
        m_leitura->commit();
        m_leitura.reset();
    }
    SqlQuery correcao(m_conexao.ADOConnection);
    correcao.setSql(QStringLiteral("update tb_plano_antigo set NR_REG_OPER = :registro "
                                   "where id_plano_antigo = :id_plano_antigo"));
    correcao.setParam(QStringLiteral("registro"), registro);
    correcao.setParam(QStringLiteral("id_plano_antigo"), cdsPlanoAntigo.fieldByName(QStringLiteral("id_plano_antigo")).value());
    correcao.execSQL();
    if (lendo)
        m_leitura.emplace(m_conexao.ADOConnection, Connection::TransactionKind::Read);
    // The loaded row gets the same value, so the checks that follow see it without a reload.
    // Merging the change log keeps the row from counting as a change still to be saved.
    cdsPlanoAntigo.edit();
    cdsPlanoAntigo.fieldByName(QStringLiteral("nr_reg_oper")).setValue(registro);
    cdsPlanoAntigo.post();
    cdsPlanoAntigo.mergeChangeLog();
}

// Checks the plan under the cursor of cdsPlanoAntigo. The findings gather in a local list and join
// erros together at the end, after those already there.
void TdmExportacao::CriticarFase1(ListaErros &erros)
{
    TdmPlanoAntigo &regras = m_regras.planoAntigo;
    TdmLookup &lookup = m_regras.lookup;
    ClientDataSet &plano = cdsPlanoAntigo;
    const QString codigo = texto(plano, "cd_plano_oper");
    ListaErros lista;
    // The messages begin with a colon because the plan's code goes in front, as in "Plano 123:
    // Tipo de Contratação inválido".
    const auto relatar = [&](const char *linha) { lista.append(QStringLiteral("Plano ") + codigo + QString::fromUtf8(linha)); };

    // With no operator loaded the expected number is empty, so a plan that has one is reported.
    if (texto(plano, "nr_reg_oper") != (Operadora() ? Operadora()->Registro : QString()))
        relatar(": Registro da Operadora inválido no Plano");
    regras.CriticarIdentificacao(plano, &lista);
    regras.CriticarCaracteristicas(plano, &lista);
    regras.CriticarClausulas(plano, &lista);
    regras.CriticarClausulasImpacto(cdsImpactoFin, codigo, &lista);
    // Each financial impact clause is looked up on its own, so a plan with two unknown types gets
    // two lines. The loop leaves the cursor at the end.
    for (cdsImpactoFin.first(); !cdsImpactoFin.eof(); cdsImpactoFin.next()) {
        if (!m_codigos.Existe(lookup.cdsClausulaImpacF, QStringLiteral("id_tipo_clau_impa_financ"),
                              numero(cdsImpactoFin, "id_tipo_clau_impa_financ")))
            relatar(": Tipo de Cláusula de Impacto Financeiro inválido");
    }
    regras.CriticarFaixasEtarias(cdsFaixaEtaria, codigo, &lista, numero(plano, "id_tipo_clau_faix_etaria"));

    // An empty number is 0, which no code table holds.
    const auto semCodigo = [&](ClientDataSet &tabela, const char *campo) {
        // The same name serves as the plan's field and as the column of the code table, so it must
        // exist in both.
        return !m_codigos.Existe(tabela, QLatin1String(campo), numero(plano, campo));
    };
    // A code of exactly twenty zeros is refused here.
    if (codigo == QString(20, QLatin1Char('0')))
        relatar(": Número do Registro do Plano inválido");
    if (semCodigo(lookup.cdsContratacao, "id_tipo_contr"))
        relatar(": Tipo de Contratação inválido");
    if (semCodigo(lookup.cdsSegmentacao, "id_tipo_segm"))
        relatar(": Tipo de Segmentação inválido");
    if (semCodigo(lookup.cdsAbrangencia, "id_tipo_abran"))
        relatar(": Código da Abrangência Geográfica inválido");
    // Contract type 1 is exempt: such a plan may leave the financing code empty, while type 2 with
    // an empty code is reported.
    if (semCodigo(lookup.cdsModFinanc, "id_tipo_moda_financ") && numero(plano, "id_tipo_contr") != 1)
        relatar(": Código da Modalidade de Financiamento inválido");
    if (semCodigo(lookup.cdsClausulaReajuste, "id_tipo_clau_reaj"))
        relatar(": Tipo de Cláusula de Reajuste inválido");
    if (semCodigo(lookup.cdsClausulaRecisao, "id_tipo_clau_reci"))
        relatar(": Tipo de Cláusula de Rescisão inválido");
    if (semCodigo(lookup.cdsClausulaFaixaE, "id_tipo_clau_faix_etaria"))
        relatar(": Tipo de Cláusula de Faixa Etária inválido");
    erros += lista;
}

// Checks the coverage and exclusion clauses of the current plan, then walks its exclusions one by
// one together with their linked diagnoses, specialities and kinds of care.
void TdmExportacao::CriticarFase2(ListaErros &erros)
{
    TdmPlanoAntigo &regras = m_regras.planoAntigo;
    const QString codigo = texto(cdsPlanoAntigo, "cd_plano_oper");
    ListaErros lista;
    regras.CriticarClausulasCobertura(cdsClauCobAssist, codigo, &lista);
    regras.CriticarClausulasExclusao(cdsClauExcl, codigo, &lista);
    for (cdsExclCob.first(); !cdsExclCob.eof(); cdsExclCob.next()) {
        regras.CriticarExclusoesCobertura(cdsExclCob, codigo, false, &cdsDiagExclCob, &cdsEspecExclCob,
                                          &cdsAtendExclCob, &lista);
        // Reads the exclusion type from the current row of cdsExclCob, so it has to be called
        // before the loop moves on.
        CriticarPartesExclusao(codigo, lista);
        // The counter is a member and runs on from plan to plan: with 20, 20 and 11 exclusions in
        // three plans, events are processed at the last one.
        if (++m_exclusoesCriticadas % ExclusoesEntreEventos == 0)
            presenter().processEvents();
    }
    erros += lista;
}

// Runs one shared check over the three linked data sets of the current exclusion. For an exclusion
// that is not of type 1, an empty number yields two lines, not informed and invalid; for type 1 it
// yields only the second.
void TdmExportacao::CriticarPartesExclusao(const QString &codigo, ListaErros &lista)
{
    const bool tipoUm = numero(cdsExclCob, "id_tipo_excl_cobert") == 1;
    const QString p = QStringLiteral("Plano ") + codigo;
    // Each linked row: informed (unless the exclusion is of type 1), then
    // present in its code table; an empty number is 0, which no table holds.
    const auto partes = [&](ClientDataSet &linhas, const char *campo, ClientDataSet &codigos, bool comoTexto,
                            const char *naoInformado, const char *invalido) {
        // The reference is taken once and read again on each pass, giving the value of the row the
        // cursor has reached.
        const Field &parte = linhas.fieldByName(QLatin1String(campo));
        for (linhas.first(); !linhas.eof(); linhas.next()) {
            if (parte.asString().isEmpty() && !tipoUm)
                lista.append(p + QString::fromUtf8(naoInformado));
            // The lookup value takes the kind asked for by the caller: text for diagnosis codes,
            // integers for the other two.
            const QVariant valor = comoTexto ? QVariant(parte.asString()) : QVariant(parte.asInteger());
            if (!m_codigos.Existe(codigos, QLatin1String(campo), valor))
                lista.append(p + QString::fromUtf8(invalido));
        }
    };
    TdmLookup &lookup = m_regras.lookup;
    partes(cdsAtendExclCob, "id_tipo_atend", lookup.cdsAtendimento, false,
           ": Tipo de Atendimento do Item de Exclusão não informado", ": Tipo de Atendimento do Item de Exclusão inválido");
    partes(cdsEspecExclCob, "id_especialidade", lookup.cdsEspecialidade, false,
           ": Tipo de Especialidade do Item de Exclusão não informado",
           ": Tipo de Especialidade do Item de Exclusão inválido");
    partes(cdsDiagExclCob, "cd_diagnostico", lookup.cdsDiagnostico, true,
           ": Tipo de Diagnóstico do Item de Exclusão não informado", ": Tipo de Diagnóstico do Item de Exclusão inválido");
}

// The order of the calls is the order of the report: repeated CNPJs first, then the
// establishments, then the plans' links.
void TdmExportacao::CriticarFase3(ListaErros &erros)
{
    ListaErros duplicados;
    SqlQuery consulta(m_conexao.ADOConnection);
    // Counting the column leaves nulls out. Three establishments with a null CNPJ form a group
    // with a total of 3 but a column count of 0, so they are not reported as repeated.
    consulta.setSql(QStringLiteral("select cd_cnpj_estab_saude, count(*) as total from tb_estab_saude "
                                   "group by cd_cnpj_estab_saude having count(cd_cnpj_estab_Saude) > 1"));
    for (consulta.open(); !consulta.eof(); consulta.next())
        duplicados.append(QStringLiteral(": CNPJ \"") + consulta.asString(QStringLiteral("cd_cnpj_estab_saude"))
                          + QStringLiteral("\" em duplicidade"));
    consulta.close();
    erros += duplicados;
    CriticarEstabelecimentos(erros);
    CriticarVinculos(erros);
}

void TdmExportacao::CriticarEstabelecimentos(ListaErros &erros)
{
    const int total = cdsEstabSaude.recordCount();
    // Events are processed about twenty times in a long run: every 10 rows out of 200. For 7 rows
    // the division gives 0, and the max raises it to 1 so that the remainder below never divides
    // by zero.
    const int passo = std::max(1, total / 20);
    int posicao = 0;
    for (cdsEstabSaude.first(); !cdsEstabSaude.eof(); cdsEstabSaude.next()) {
        ++posicao;
        Critica(QStringLiteral("Rede Hospitalar"), QStringLiteral("Verificando "), posicao, total);
        m_regras.estabSaude.CriticarEstabelecimento(cdsEstabSaude, &erros);
        if (posicao % passo == 0)
            presenter().processEvents();
    }
    OcultarCritica();
}

// Reports on each plan's hospital network. One query collects the plans that have links, and the
// loop then only looks each plan up in that set instead of querying once per plan.
void TdmExportacao::CriticarVinculos(ListaErros &erros)
{
    // The plans with at least one link to a stored establishment, found by
    // one statement that stops at each plan's first such link.
    QSet<qlonglong> comVinculos;
    SqlQuery consulta(m_conexao.ADOConnection);
    // The join with the establishments matters: a plan whose links all point to establishments no
    // longer stored does not enter the set.
    consulta.setSql(QStringLiteral("select PA.id_plano_antigo from TB_PLANO_ANTIGO PA where exists (select 1 from "
                                   "RL_PLANO_ESTAB_SAUDE RL, TB_ESTAB_SAUDE ES where RL.id_plano_antigo = "
                                   "PA.id_plano_antigo and ES.id_estab_saude = RL.id_estab_saude)"));
    for (consulta.open(); !consulta.eof(); consulta.next())
        comVinculos.insert(consulta.value(QStringLiteral("id_plano_antigo")).toLongLong());
    consulta.close();

    // The plans are read where they stand: moving the cursor would bring
    // each plan's records into view for nothing.
    const int id = cdsPlanoAntigo.fieldByName(QStringLiteral("id_plano_antigo")).index();
    // Field positions are found once before the loop, as valueAt is given a position and not a
    // name.
    const int codigo = cdsPlanoAntigo.fieldByName(QStringLiteral("cd_plano_oper")).index();
    const int reembolso = cdsPlanoAntigo.fieldByName(QStringLiteral("lg_plano_reembolso")).index();
    const int total = cdsPlanoAntigo.recordCount();
    const int passo = std::max(1, total / 20);
    for (int posicao = 1; posicao <= total; ++posicao) {
        Critica(QStringLiteral("Rede Hospitalar"), QStringLiteral("Verificando Vínculos "), posicao, total);
        // Positions shown to the user start at 1, bookmarks at 0.
        const Bookmark plano = cdsPlanoAntigo.bookmarkAt(posicao - 1);
        const QVariant idPlano = cdsPlanoAntigo.valueAt(plano, id);
        // A null id would convert to 0, so it is ruled out before the lookup.
        const bool possuiVinculos = !idPlano.isNull() && comVinculos.contains(idPlano.toLongLong());
        // Called for plans with and without links; the rule also receives the reimbursement flag.
        m_regras.planoAntigo.RelatarRedeHospitalar(possuiVinculos, cdsPlanoAntigo.valueAt(plano, codigo).toString(), erros,
                                                   cdsPlanoAntigo.valueAt(plano, reembolso).toString());
        if (posicao % passo == 0)
            presenter().processEvents();
    }
    OcultarCritica();
}
