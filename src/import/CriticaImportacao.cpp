// The critique of the staged plans of phases 1 and 2, and what the three
// phases share.
#include "CriticaImportacao.h"

#include "CargaImportacao.h"
#include "CriticaTabelas.h"
#include "UdmImportacao.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "interaction/Presenter.h"

#include <QSet>

namespace {

// Belongs to the whole program rather than to one CriticaImportacao, so the comparison in
// ExibirSemRepetir carries on from one phase or object to the next unless
// DefinirUltimaLinhaExibida changes it.
QString g_ultimaLinhaExibida;

} // namespace

QString UltimaLinhaExibida()
{
    return g_ultimaLinhaExibida;
}

void DefinirUltimaLinhaExibida(const QString &linha)
{
    g_ultimaLinhaExibida = linha;
}

CriticaImportacao::CriticaImportacao(TdmImportacao &dm, CargaImportacao &carga, const RegrasRegistro &regras,
                                     ListaErros &erros, ListaErros &mensagensAdiadas)
    : m_dm(dm), m_carga(carga), m_regras(regras), m_erros(erros), m_adiadas(mensagensAdiadas)
{
}

// Works on the record under the cursor, so the caller must have the table positioned on a row. A
// later call simply replaces the mark, which the critiques use to overrule an earlier result.
void MarcarRegistro(ClientDataSet &registro, const QString &dadosOK)
{
    registro.edit();
    registro.fieldByName(QStringLiteral("DadosOK")).setValue(dadosOK);
    registro.post();
}

QString LinhaPlanoNaoImportado(const QString &linha, const QString &codigo)
{
    // The code is trimmed only to choose the message; the line shows it as it came. A code of
    // blanks is therefore reported as not informed, any other as not imported in phase 1.
    return QStringLiteral("linha: ") + linha + QStringLiteral("  ") + codigo
           + (codigo.trimmed().isEmpty() ? QStringLiteral(": Número de Registro do Plano não informado.")
                                         : QStringLiteral(": Número de Registro do Plano não importado na Fase 1."));
}

void CriticaImportacao::MarcarDadosOK(ClientDataSet &registro, const ListaErros &lista)
{
    MarcarRegistro(registro, lista.isEmpty() ? QStringLiteral("S") : QStringLiteral("N"));
}

// Overrules the marks the matching rows already have, and does nothing when no row matches. The
// walk leaves the table's cursor at the end, so callers must not be in the middle of their own
// walk over it.
void CriticaImportacao::MarcarRejeitados(ClientDataSet &tabela, const QString &filtro)
{
    Restricao restricao(tabela, filtro);
    for (tabela.first(); !tabela.eof(); tabela.next())
        MarcarRegistro(tabela, QStringLiteral("N"));
}

void CriticaImportacao::ExibirSemRepetir(const QString &linha)
{
    // Only an immediate repetition is dropped: A, A, B, A is shown as A, B, A. Lines appended to
    // m_erros directly are neither compared nor remembered here.
    if (linha != g_ultimaLinhaExibida)
        m_erros.append(linha);
    g_ultimaLinhaExibida = linha;
}

void CriticaImportacao::Progresso(int total, const QString &prefixo)
{
    if (MostrarProgresso)
        MostrarProgresso(total, prefixo);
}

void CriticaImportacao::OcultarProgresso()
{
    if (PrepararProgresso)
        PrepararProgresso(false, 0, 0);
}

void CriticaImportacao::CriticarFase1()
{
    // The code tables are read once per run. Starting with an empty cache makes this run see codes
    // that were changed since the previous one.
    m_codigos = CodigosExistentes();
    m_carga.CarregarDados(1);
    ClientDataSet &planos = m_dm.cdsCriticaPlanoAntigo;
    const int total = planos.recordCount();
    if (PrepararProgresso)
        PrepararProgresso(true, 0, total);
    // The staged clauses and bands stay restricted, to one plan after the
    // other, for the whole walk: each plan's restriction then costs its own
    // rows, where going back to the whole table in between would cost them all.
    Restricao clausulas(m_dm.cdsCriticaClaImpFinanc);
    Restricao faixas(m_dm.cdsCriticaFaixaEtaria);
    try {
        for (planos.first(); !planos.eof(); planos.next()) {
            // Must come before CriticarPlanoFase1, whose own restrictions by the same filter then
            // work within the rows of this plan.
            clausulas.Restringir(FiltroPlano(planos));
            faixas.Restringir(FiltroPlano(planos));
            CriticarPlanoFase1(planos, total);
        }
    } catch (...) {
        OcultarProgresso();
        throw;
    }
    OcultarProgresso();
}

// Judges the plan, its impact clauses and its age bands, and lets the results flow both ways: a
// finding in a clause or band rejects the plan, while a failure of the plan's own rules rejects
// all its clauses and bands.
void CriticaImportacao::CriticarPlanoFase1(ClientDataSet &plano, int total)
{
    TdmPlanoAntigo &regras = m_regras.planoAntigo;
    const QString codigo = plano.fieldByName(QStringLiteral("cd_plano_oper")).asString();
    const QString doPlano = FiltroPlano(plano);
    ListaErros listaPlano;
    ListaErros listaRegistro;

    regras.CriticarIdentificacao(plano, &listaPlano);
    regras.CriticarCaracteristicas(plano, &listaPlano);
    regras.CriticarClausulas(plano, &listaPlano);
    // Taken before the clauses, bands and code checks add their findings to the same list. Taken
    // later, one bad clause would be enough to reject its sound neighbours at the end.
    const bool falhaRegras = !listaPlano.isEmpty();

    ClientDataSet &clausulas = m_dm.cdsCriticaClaImpFinanc;
    ClientDataSet &faixas = m_dm.cdsCriticaFaixaEtaria;
    {
        Restricao restricao(clausulas, doPlano);
        for (clausulas.first(); !clausulas.eof(); clausulas.next()) {
            // The list is shared by all the clauses, so without this the findings of one clause
            // would mark the next ones N and be reported again with them.
            listaRegistro.clear();
            if (!m_codigos.Existe(m_regras.lookup.cdsClausulaImpacF, QStringLiteral("id_tipo_clau_impa_financ"),
                              clausulas.fieldByName(QStringLiteral("id_tipo_clau_impa_financ")).asInteger()))
                listaRegistro.append(codigo + QStringLiteral(": Tipo de Cláusula de Impacto Financeiro inválido"));
            regras.CriticarClausulaImpacto(clausulas, codigo, &listaRegistro);
            MarcarDadosOK(clausulas, listaRegistro);
            listaPlano += listaRegistro;
        }
    }
    {
        listaRegistro.clear();
        Restricao restricao(faixas, doPlano);
        // The bands are judged as a set, against the plan's type of age band clause, so a single
        // finding rejects every band of the plan, unlike the clauses above, which are marked one
        // by one.
        regras.CriticarFaixasEtarias(faixas, codigo, &listaRegistro,
                                     plano.fieldByName(QStringLiteral("id_tipo_clau_faix_etaria")).asInteger());
        if (!listaRegistro.isEmpty()) {
            listaPlano += listaRegistro;
            MarcarRejeitados(faixas, doPlano);
        }
    }
    // Runs after falhaRegras was taken: a wrong code found here rejects the plan but leaves the
    // marks of its clauses and bands alone.
    CriticarDadosPlano(plano, listaPlano);
    MarcarDadosOK(plano, listaPlano);

    const QString linhaPlano = plano.fieldByName(QStringLiteral("Linha")).asString();
    for (const QString &linha : listaPlano)
        m_erros.append(QStringLiteral("Plano da linha ") + linhaPlano + QStringLiteral(":  ") + linha);
    // Has to follow the walks above, which may have marked some of these rows S; done earlier, the
    // rejection would be overwritten by them.
    if (falhaRegras) {
        MarcarRejeitados(clausulas, doPlano);
        MarcarRejeitados(faixas, doPlano);
    }
    Progresso(total, PrefixoPlanos);
}

void CriticaImportacao::CriticarDadosPlano(ClientDataSet &plano, ListaErros &listaPlano)
{
    TdmLookup &lookup = m_regras.lookup;
    const auto valor = [&](const char *campo) { return plano.fieldByName(QLatin1String(campo)).asInteger(); };
    // The plan and the code table use the same name for the field, so one name serves both to read
    // the plan's value and to search the table.
    const auto semCodigo = [&](ClientDataSet &tabela, const char *campo) {
        return !m_codigos.Existe(tabela, QLatin1String(campo), valor(campo));
    };
    const auto emBranco = [&](const char *campo) {
        return plano.fieldByName(QLatin1String(campo)).asString().trimmed().isEmpty();
    };
    const QString codigo = plano.fieldByName(QStringLiteral("cd_plano_oper")).asString();
    const auto relatar = [&](const char *texto) { listaPlano.append(codigo + QString::fromUtf8(texto)); };

    // Only a code of exactly twenty zeros is caught here; a blank or shorter one passes this test.
    if (codigo == QString(20, QLatin1Char('0')))
        relatar(": Número do Registro do Plano inválido");
    if (semCodigo(lookup.cdsContratacao, "id_tipo_contr"))
        relatar(": Tipo de Contratação inválido");
    if (semCodigo(lookup.cdsSegmentacao, "id_tipo_segm"))
        relatar(": Tipo de Segmentação inválido");
    if (semCodigo(lookup.cdsAbrangencia, "id_tipo_abran"))
        relatar(": Código da Abrangência Geográfica inválido");
    // Contract type 1 is exempt: with id_tipo_contr 1 an unknown financing code is accepted, with
    // 2 it is reported.
    if (semCodigo(lookup.cdsModFinanc, "id_tipo_moda_financ") && valor("id_tipo_contr") != 1)
        relatar(": Código da Modalidade de Financiamento inválido");
    if (semCodigo(lookup.cdsClausulaReajuste, "id_tipo_clau_reaj"))
        relatar(": Tipo de Cláusula de Reajuste inválido");
    // Type 0 admits no clause text. Text made only of spaces counts as none, so it raises no
    // message.
    if (!emBranco("de_clau_reaj") && valor("id_tipo_clau_reaj") == 0)
        relatar(": Tipo de Cláusula de Reajuste não pode conter texto");
    if (semCodigo(lookup.cdsClausulaRecisao, "id_tipo_clau_reci"))
        relatar(": Tipo de Cláusula de Rescisão inválido");
    if (!emBranco("de_clau_reci") && valor("id_tipo_clau_reci") == 0)
        relatar(": Tipo de Cláusula de Rescisão não pode conter texto");
    if (semCodigo(lookup.cdsClausulaFaixaE, "id_tipo_clau_faix_etaria"))
        relatar(": Tipo de Cláusula de Faixa Etária inválido");
    // The index matters only for readjustment clause type 1; for other types the lookup is not
    // even made and the index field may hold anything.
    if (valor("id_tipo_clau_reaj") == 1
        && !m_dm.qryIndiceReajuste.locate(QStringLiteral("id_indice_reajuste"), valor("ID_indice_reajuste")))
        relatar(": Índice de Correção do Plano inválido");
}

// The staged phase-2 records stay restricted for the whole walk, the
// clauses and exclusions to one plan after the other and the parts to one
// exclusion after the other: each restriction then costs its own rows (each
// table has an index led by the field it is restricted by), where going
// back to the whole table in between would cost them all.
struct CriticaImportacao::RestricoesFase2
{
    explicit RestricoesFase2(TdmImportacao &dm)
        : coberturas(dm.cdsCriticaClaCobAssist), clausulasExclusao(dm.cdsCriticaClaExclusao),
          exclusoes(dm.cdsCriticaExcCobert), atendimentos(dm.cdsCriticaAtendExcCobert),
          especialidades(dm.cdsCriticaEspecExcCobert), diagnosticos(dm.cdsCriticaDiagExcCobert)
    {
    }
    // Called when the walk reaches a plan whose rows are to be read or marked. The tables of
    // exclusion parts are left out, since they follow the exclusion through Exclusao.
    void Plano(const QString &filtro)
    {
        coberturas.Restringir(filtro);
        clausulasExclusao.Restringir(filtro);
        exclusoes.Restringir(filtro);
    }
    void Exclusao(const QString &filtro)
    {
        atendimentos.Restringir(filtro);
        especialidades.Restringir(filtro);
        diagnosticos.Restringir(filtro);
    }

    Restricao coberturas;
    Restricao clausulasExclusao;
    Restricao exclusoes;
    Restricao atendimentos;
    Restricao especialidades;
    Restricao diagnosticos;
    // Plan keys whose clauses and exclusions a plan that phase 1 did not
    // bring in has marked rejected since a stored plan of that key last
    // marked them. All such plans share the key 0: marking its rows again
    // for each of them would change nothing and cost every one of them.
    QSet<int> chavesRejeitadas;
};

// The loading comes first because it fills the tables that are then restricted and also renews the
// stored plans that IdPlanoGravado answers from.
void CriticaImportacao::CriticarFase2()
{
    m_codigos = CodigosExistentes();
    m_carga.CarregarDados(2);
    ClientDataSet &planos = m_dm.cdsCriticaPlanoAntigo;
    const int total = planos.recordCount();
    if (PrepararProgresso)
        PrepararProgresso(true, 0, total);
    try {
        RestricoesFase2 restricoes(m_dm);
        for (planos.first(); !planos.eof(); planos.next()) {
            // Plans that phase 1 did not bring in return false and do not advance the display, so
            // it can end below the total.
            if (CriticarPlanoFase2(planos, restricoes))
                Progresso(total, PrefixoPlanos);
        }
    } catch (...) {
        OcultarProgresso();
        throw;
    }
    OcultarProgresso();
}

bool CriticaImportacao::CriticarPlanoFase2(ClientDataSet &plano, RestricoesFase2 &restricoes)
{
    TdmPlanoAntigo &regras = m_regras.planoAntigo;
    const QString codigo = plano.fieldByName(QStringLiteral("cd_plano_oper")).asString();
    const QString linhaPlano = plano.fieldByName(QStringLiteral("Linha")).asString();
    const int chave = plano.fieldByName(QStringLiteral("id_plano_antigo")).asInteger();
    const QString doPlano = FiltroPlano(plano);

    // Whether the code is stored (ExisteCodigoPlano), from the stored plans
    // the loading has just read.
    if (m_carga.IdPlanoGravado(codigo) == -1) {
        // Goes to the deferred messages instead of the error list. The plan and its clauses and
        // exclusions are still marked N, so the rejection does not depend on when the message is
        // shown.
        m_adiadas.append(LinhaPlanoNaoImportado(linhaPlano, codigo));
        MarcarRegistro(plano, QStringLiteral("N"));
        if (!restricoes.chavesRejeitadas.contains(chave)) {
            restricoes.Plano(doPlano);
            MarcarRejeitados(m_dm.cdsCriticaClaCobAssist, doPlano);
            MarcarRejeitados(m_dm.cdsCriticaClaExclusao, doPlano);
            MarcarRejeitados(m_dm.cdsCriticaExcCobert, doPlano);
            restricoes.chavesRejeitadas.insert(chave);
        }
        return false;
    }
    // The checks below give the rows of this key new marks, some perhaps S. Forgetting the key
    // makes a later plan with the same key that is not stored reject them again.
    restricoes.chavesRejeitadas.remove(chave);
    restricoes.Plano(doPlano);

    ListaErros listaPlano;
    const auto clausulas = [&](ClientDataSet &tabela, const char *ausente,
                               void (TdmPlanoAntigo::*regra)(ClientDataSet &, ListaErros *)) {
        // The table is restricted to this plan, so empty means that the plan has no clause of this
        // kind. That is a finding of the plan only, as there is no row to mark.
        if (tabela.isEmpty())
            listaPlano.append(codigo + QString::fromUtf8(ausente));
        for (tabela.first(); !tabela.eof(); tabela.next()) {
            ListaErros listaRegistro;
            (regras.*regra)(tabela, &listaRegistro);
            MarcarDadosOK(tabela, listaRegistro);
            listaPlano += listaRegistro;
        }
    };
    clausulas(m_dm.cdsCriticaClaCobAssist, ": Cláusula de cobertura assistencial não informada",
              &TdmPlanoAntigo::CriticarClausulaCobertura);
    clausulas(m_dm.cdsCriticaClaExclusao, ": Cláusula de exclusão não informada",
              &TdmPlanoAntigo::CriticarClausulaExclusao);
    CriticarExclusoes(codigo, plano.fieldByName(QStringLiteral("id_plano_antigo")).asString(), listaPlano,
                      restricoes);
    MarcarDadosOK(plano, listaPlano);

    for (const QString &linha : listaPlano)
        ExibirSemRepetir(QStringLiteral("Plano da linha ") + linhaPlano + QStringLiteral(": ") + codigo
                         + QStringLiteral("  ") + linha);
    return true;
}

// Goes through the plan's exclusions three times: codes first, then the rule for the exclusion by
// itself, then its parts. Messages come out grouped in that order, and the restriction set by the
// caller must still hold.
void CriticaImportacao::CriticarExclusoes(const QString &codigo, const QString &chave, ListaErros &listaPlano,
                                          RestricoesFase2 &restricoes)
{
    TdmLookup &lookup = m_regras.lookup;
    ClientDataSet &exclusoes = m_dm.cdsCriticaExcCobert;
    for (exclusoes.first(); !exclusoes.eof(); exclusoes.next()) {
        // Unknown codes are added to the plan's findings, so they reject the plan; this walk sets
        // no mark on the exclusion itself.
        if (!m_codigos.Existe(lookup.cdsExclusaoCobert, QStringLiteral("id_tipo_excl_cobert"),
                          exclusoes.fieldByName(QStringLiteral("id_tipo_excl_cobert")).asInteger()))
            listaPlano.append(codigo + QStringLiteral(": Código do Tipo de Exclusão de Cobertura inválido"));
        if (!m_codigos.Existe(lookup.cdsItemExclCobert, QStringLiteral("id_item_excl_cobert"),
                          exclusoes.fieldByName(QStringLiteral("id_item_excl_cobert")).asInteger()))
            listaPlano.append(codigo + QStringLiteral(": Código do Item de Exclusão de Cobertura inválido"));
    }
    for (exclusoes.first(); !exclusoes.eof(); exclusoes.next()) {
        ListaErros listaRegistro;
        // The three true values tell the rule that diagnoses, specialties and attendances are all
        // present, so their absence is not judged yet. CriticarPartesExclusao asks again with the
        // real answers.
        m_regras.planoAntigo.CriticarExclusaoCobertura(exclusoes, &listaRegistro, true, true, true);
        MarcarDadosOK(exclusoes, listaRegistro);
        listaPlano += listaRegistro;
    }
    for (exclusoes.first(); !exclusoes.eof(); exclusoes.next()) {
        CriticarPartesExclusao(codigo, chave, listaPlano, restricoes);
        presenter().processEvents();
    }
}

void CriticaImportacao::CriticarPartesExclusao(const QString &codigo, const QString &chave, ListaErros &listaPlano,
                                               RestricoesFase2 &restricoes)
{
    TdmLookup &lookup = m_regras.lookup;
    ClientDataSet &exclusao = m_dm.cdsCriticaExcCobert;
    const bool tipoUm = exclusao.fieldByName(QStringLiteral("id_tipo_excl_cobert")).asInteger() == 1;
    // Both keys are needed to single out the parts. For plan 7 and exclusion 3 the filter reads
    // "id_plano_antigo=7 and id_excl_cobertura=3".
    const QString daExclusao = QStringLiteral("id_plano_antigo=") + chave + QStringLiteral(" and id_excl_cobertura=")
                               + exclusao.fieldByName(QStringLiteral("id_excl_cobertura")).asString();

    // Each part of the exclusion: its code informed (unless the exclusion is
    // of type 1) and present in its code table.
    const auto partes = [&](ClientDataSet &tabela, const char *campo, ClientDataSet &codigos, bool comoTexto,
                            const char *naoInformado, const char *invalido) {
        for (tabela.first(); !tabela.eof(); tabela.next()) {
            ListaErros listaRegistro;
            const Field &parte = tabela.fieldByName(QLatin1String(campo));
            // Type 1 lifts only the demand that a code be informed. The search in the code table
            // below is still made, so an empty code there is reported as invalid if the table
            // lacks it.
            if (parte.asString().isEmpty() && !tipoUm)
                listaRegistro.append(codigo + QString::fromUtf8(naoInformado));
            // The value must have the kind its code table is searched by: diagnosis codes are
            // compared as text, attendance and specialty codes as whole numbers.
            const QVariant valor = comoTexto ? QVariant(parte.asString()) : QVariant(parte.asInteger());
            if (!m_codigos.Existe(codigos, QLatin1String(campo), valor))
                listaRegistro.append(codigo + QString::fromUtf8(invalido));
            MarcarDadosOK(tabela, listaRegistro);
            listaPlano += listaRegistro;
        }
    };
    // Must precede the three walks and the emptiness tests after them, which would otherwise see
    // the parts of the previous exclusion.
    restricoes.Exclusao(daExclusao);
    partes(m_dm.cdsCriticaAtendExcCobert, "id_tipo_atend", lookup.cdsAtendimento, false,
           ": Tipo de Atendimento do Item de Exclusão não informado", ": Tipo de Atendimento do Item de Exclusão inválido");
    partes(m_dm.cdsCriticaEspecExcCobert, "id_especialidade", lookup.cdsEspecialidade, false,
           ": Tipo de Especialidade do Item de Exclusão não informado",
           ": Tipo de Especialidade do Item de Exclusão inválido");
    partes(m_dm.cdsCriticaDiagExcCobert, "cd_diagnostico", lookup.cdsDiagnostico, true,
           ": Tipo de Diagnóstico do Item de Exclusão não informado", ": Tipo de Diagnóstico do Item de Exclusão inválido");

    ListaErros listaRegistro;
    // Here the rule is told which kinds of part this exclusion really has: each table is still
    // restricted to it, so not empty means at least one part, even a rejected one.
    m_regras.planoAntigo.CriticarExclusaoCobertura(exclusao, &listaRegistro, !m_dm.cdsCriticaDiagExcCobert.isEmpty(),
                                                   !m_dm.cdsCriticaEspecExcCobert.isEmpty(),
                                                   !m_dm.cdsCriticaAtendExcCobert.isEmpty());
    // Replaces the mark given in the second walk of CriticarExclusoes, so the exclusion ends with
    // the result of this call. Findings in its parts mark the parts and the plan, not the
    // exclusion.
    MarcarDadosOK(exclusao, listaRegistro);
    listaPlano += listaRegistro;
}
