/*
 * Flattens the plans of the data module and their detail datasets into one dataset of typed lines,
 * in print order. MontarLinhasPlanoAntigo prepares that dataset and walks the plans; at each one
 * LinhasDoPlano reads the current row and appends the sections whose boxes are ticked. Nothing
 * here filters the details by plan, so they must already follow the cursor of the plans. The three
 * functions at the end turn stored flags and dates into printed words.
 */
#include "LinhasPlanoAntigo.h"

#include "UdmPlanoAntigo.h"
#include "data/Field.h"
#include "data/FieldFormat.h"

#include <QStringList>

namespace {

// Gives the stored value, for codes, flags, dates and clause texts; exibido() gives the text the
// field shows instead, as the lookup fields and numbers need.
QString texto(const ClientDataSet &ds, const char *campo)
{
    return ds.fieldByName(QLatin1String(campo)).asString();
}

QString exibido(const ClientDataSet &ds, const char *campo)
{
    return ds.fieldByName(QLatin1String(campo)).displayText();
}

// Appends the lines of one plan, the dataset's current one.
class LinhasDoPlano
{
public:
    // Keeps references only, so the module, the options and the lines must outlive it. m_plano is
    // the module's own dataset: the caller moves its cursor between calls to Montar(), and one
    // object serves the whole walk.
    LinhasDoPlano(TdmPlanoAntigo &dm, const OpcoesRelatorioPlano &opcoes, ClientDataSet &linhas)
        : m_dm(dm), m_opcoes(opcoes), m_linhas(linhas), m_plano(dm.cdsPlanoAntigo)
    {
    }

    void Montar()
    {
        m_codigo = texto(m_plano, "cd_plano_oper");
        m_nome = texto(m_plano, "nm_comercial_plano");
        // Linha() stores this flag in the plan's first line and then clears it, so at the end of
        // this method a flag still set means that no line was appended.
        m_inicio = true;
        if (m_opcoes.ModoLista()) {
            Linha(TipoLinha::Plano, m_codigo, m_nome);
            return;
        }
        // The phase title and the sections under it are tested separately: clearing ckFase1 alone
        // does not leave out sections 1A to 1C, which have their own boxes.
        if (m_opcoes.ckFase1)
            Linha(TipoLinha::Fase, QStringLiteral("Econômico Financeiro (Fase 1)"));
        if (m_opcoes.ckFase1A)
            DadosGerais();
        if (m_opcoes.ckFase1B)
            ClausulasFinanceiras();
        if (m_opcoes.ckFase1C)
            FaixasEtarias();
        // Unlike phase 1, this title waits for a ticked section that has rows. The phase 2
        // sections print nothing when empty, and the title would stand alone.
        if (m_opcoes.ckFase2 && PossuiFase2())
            Linha(TipoLinha::Fase, QStringLiteral("Assistencial (Fase2)"));
        if (m_opcoes.ckFase2A)
            Textos(m_dm.cdsClaCobAssist, QStringLiteral("Cláusulas de cobertura assistencial"), "de_clau_cobe_assi");
        if (m_opcoes.ckFase2B)
            Textos(m_dm.cdsClaExclusao, QStringLiteral("Cláusulas de exclusão"), "de_clau_exclusao");
        if (m_opcoes.ckFase2C)
            ExclusoesCobertura();
        if (m_opcoes.ckFase3)
            RedeHospitalar();
        // A plan with nothing in the ticked sections still gets its page.
        if (m_inicio)
            Linha(TipoLinha::Texto, QString());
    }

private:
    void Linha(TipoLinha tipo, const QString &t1 = QString(), const QString &t2 = QString(), const QString &t3 = QString())
    {
        m_linhas.append();
        m_linhas.fieldByName(LinhaPlano::Codigo).setValue(m_codigo);
        m_linhas.fieldByName(LinhaPlano::Nome).setValue(m_nome);
        m_linhas.fieldByName(LinhaPlano::Inicio).setValue(m_inicio);
        // Stored as the enumerator's number, so whoever reads the line has to convert it back to
        // TipoLinha.
        m_linhas.fieldByName(LinhaPlano::Tipo).setValue(int(tipo));
        m_linhas.fieldByName(LinhaPlano::Texto1).setValue(t1);
        m_linhas.fieldByName(LinhaPlano::Texto2).setValue(t2);
        m_linhas.fieldByName(LinhaPlano::Texto3).setValue(t3);
        m_linhas.post();
        m_inicio = false;
    }

    void DadosGerais()
    {
        Linha(TipoLinha::Titulo, QStringLiteral("Dados Gerais"));
        Linha(TipoLinha::Campo, QStringLiteral("Modalidade Financiamento :"), exibido(m_plano, "LkpModFinanc"));
        Linha(TipoLinha::Campo, QStringLiteral("Segmentação :"), exibido(m_plano, "LkpSegmentacao"));
        Linha(TipoLinha::Campo, QStringLiteral("Abrangência :"), exibido(m_plano, "LkpAbrangencia"));
        Linha(TipoLinha::Campo, QStringLiteral("Contratação :"), exibido(m_plano, "LkpContratacao"));
        Linha(TipoLinha::Campo, QStringLiteral("Este plano possui rede hospitalar ?"),
              RespostaRede(texto(m_plano, "lg_plano_reembolso")));
        // The two dates take Texto1 and Texto2 with no label, unlike a Campo line, where Texto1 is
        // the label.
        Linha(TipoLinha::Comercializacao, MesAnoComercializacao(texto(m_plano, "dt_inic_comerc")),
              MesAnoComercializacao(texto(m_plano, "dt_fim_comerc")));
        Linha(TipoLinha::Campo, QStringLiteral("Fator moderador:"),
              FatorModerador(m_plano.fieldByName(QStringLiteral("lg_fm_coparticipacao")).value(),
                             m_plano.fieldByName(QStringLiteral("lg_fm_franquia")).value()));
    }

    void ClausulasFinanceiras()
    {
        Linha(TipoLinha::Titulo, QStringLiteral("Cláusulas Financeiras"));
        Linha(TipoLinha::Subtitulo, QStringLiteral("Reajuste"));
        Linha(TipoLinha::Campo, QStringLiteral("Tipo Cláusula Reajuste :"), exibido(m_plano, "LkpClausulaReajuste"));
        Linha(TipoLinha::Texto, texto(m_plano, "de_clau_reaj"));
        ClientDataSet &impacto = m_dm.cdsClaImpFinanc;
        // This subheading depends on there being rows. The other three parts come from the plan's
        // own row and are printed even when their texts are empty.
        if (!impacto.isEmpty()) {
            Linha(TipoLinha::Subtitulo, QStringLiteral("Outras c/ impacto financeiro"));
            for (impacto.first(); !impacto.eof(); impacto.next()) {
                Linha(TipoLinha::Campo, QStringLiteral("Tipo :"), exibido(impacto, "Tipo"));
                Linha(TipoLinha::Texto, texto(impacto, "de_clau_financ"));
            }
        }
        Linha(TipoLinha::Subtitulo, QStringLiteral("Rescisão"));
        Linha(TipoLinha::Campo, QStringLiteral("Tipo :"), exibido(m_plano, "LkpClausulaReci"));
        Linha(TipoLinha::Texto, texto(m_plano, "de_clau_reci"));
        Linha(TipoLinha::Subtitulo, QStringLiteral("Faixa Etária"));
        Linha(TipoLinha::Campo, QStringLiteral("Tipo :"), exibido(m_plano, "LkpClausulaFaixaE"));
        Linha(TipoLinha::Texto, texto(m_plano, "de_clau_faix_etaria"));
    }

    // A plan without bands gets neither heading nor column titles. The bands are printed in the
    // order the dataset holds them; no sorting is done here.
    void FaixasEtarias()
    {
        ClientDataSet &faixas = m_dm.cdsFaixaEtaria; // kept by starting age
        if (faixas.isEmpty())
            return;
        Linha(TipoLinha::Titulo, QStringLiteral("Tabela de Faixa Etária"));
        Linha(TipoLinha::ColunasFaixa, QStringLiteral("Idade Inicial"), QStringLiteral("Idade Final"), QStringLiteral("Reajuste (%)"));
        for (faixas.first(); !faixas.eof(); faixas.next())
            Linha(TipoLinha::Faixa, exibido(faixas, "nr_idade_inicial"), exibido(faixas, "nr_idade_final"),
                  exibido(faixas, "pc_reajuste"));
    }

    // Has to test the same boxes and datasets as the phase 2 calls in Montar(). A section added
    // there but not here could be printed without the phase title above it.
    bool PossuiFase2() const
    {
        return (m_opcoes.ckFase2A && !m_dm.cdsClaCobAssist.isEmpty())
            || (m_opcoes.ckFase2B && !m_dm.cdsClaExclusao.isEmpty())
            || (m_opcoes.ckFase2C && !m_dm.cdsExcCobert.isEmpty());
    }

    // campo must name a field of the dataset passed in; the heading is appended only once a row is
    // known to exist.
    void Textos(ClientDataSet &clausulas, const QString &titulo, const char *campo)
    {
        if (clausulas.isEmpty())
            return;
        Linha(TipoLinha::Titulo, titulo);
        for (clausulas.first(); !clausulas.eof(); clausulas.next())
            Linha(TipoLinha::Texto, texto(clausulas, campo));
    }

    // The same walk as Textos(), but one level lower: a subheading, and the displayed text of each
    // part of the current exclusion.
    void Partes(ClientDataSet &partes, const QString &titulo, const char *campo)
    {
        if (partes.isEmpty())
            return;
        Linha(TipoLinha::Subtitulo, titulo);
        for (partes.first(); !partes.eof(); partes.next())
            Linha(TipoLinha::Texto, exibido(partes, campo));
    }

    void ExclusoesCobertura()
    {
        ClientDataSet &exclusoes = m_dm.cdsExcCobert;
        if (exclusoes.isEmpty())
            return;
        Linha(TipoLinha::Titulo, QStringLiteral("Exclusões de cobertura"));
        // Moving this cursor has to bring the three datasets of parts to the same exclusion,
        // because Partes() prints whatever rows they hold at that moment.
        for (exclusoes.first(); !exclusoes.eof(); exclusoes.next()) {
            const QString item = exibido(exclusoes, "ItemExcCobert");
            Linha(TipoLinha::Campo, QStringLiteral("Item de exclusão:"), item);
            Linha(TipoLinha::Campo, QStringLiteral("Tipo:"), exibido(exclusoes, "TipoExcCobert"));
            Linha(TipoLinha::Campo, QStringLiteral("Limite (qt. ano):"), exibido(exclusoes, "nr_quant_por_ano"));
            // The test is on the displayed description, not on a code: if the item's text were no
            // longer exactly "Outras", this line would stop being printed.
            if (item == QLatin1String("Outras"))
                Linha(TipoLinha::Campo, QStringLiteral("Descrição de \"Outros\" itens de exclusão: "),
                      texto(exclusoes, "de_outros_itens_excl_cobert"));
            // Trimmed before the test, so a text made of blanks alone prints no line.
            const QString outras = texto(exclusoes, "de_outras_excl_cobert").trimmed();
            if (!outras.isEmpty())
                Linha(TipoLinha::Campo, QStringLiteral("Outras exclusões de cobertura:"), outras);
            Partes(m_dm.cdsECatend, QStringLiteral("Tipos de atendimentos"), "de_tipo_atend");
            Partes(m_dm.cdsECespec, QStringLiteral("Especialidades"), "DE_ESPECIALIDADE");
            Partes(m_dm.cdsECdiagnost, QStringLiteral("Diagnósticos"), "DE_DIAGNOSTICO");
        }
    }

    // Appends its own phase title after the test for rows, so a plan without a network gets no
    // title, no columns and no total.
    void RedeHospitalar()
    {
        ClientDataSet &rede = m_dm.cdsRedeHospitalar;
        if (rede.isEmpty())
            return;
        Linha(TipoLinha::Fase, QStringLiteral("Rede Hospitalar (Fase3)"));
        Linha(TipoLinha::ColunasRede, QStringLiteral("CNPJ"), QStringLiteral("Razão Social"));
        for (rede.first(); !rede.eof(); rede.next())
            Linha(TipoLinha::Estabelecimento, exibido(rede, "cd_cnpj_estab_saude"), exibido(rede, "nm_razao_social_estab_saude"));
        // The count comes from the dataset and not from the loop, so it agrees with the printed
        // lines only while the loop skips no record.
        Linha(TipoLinha::Total,
              formatFloat(rede.recordCount(), QStringLiteral("#,###,##0")) + QStringLiteral("  estabelecimentos de saúde"));
    }

    TdmPlanoAntigo &m_dm;
    const OpcoesRelatorioPlano &m_opcoes;
    ClientDataSet &m_linhas;
    ClientDataSet &m_plano;
    QString m_codigo;
    QString m_nome;
    bool m_inicio = true;
};

} // namespace

void MontarLinhasPlanoAntigo(TdmPlanoAntigo &dm, const OpcoesRelatorioPlano &opcoes, ClientDataSet &linhas)
{
    // The fields are defined on the first call only; a later call with the same dataset finds them
    // in place and just starts it again.
    if (linhas.fieldCount() == 0) {
        for (const QString &nome : {LinhaPlano::Codigo, LinhaPlano::Nome})
            linhas.addField({.name = nome, .type = FieldType::String, .size = 100});
        linhas.addField({.name = LinhaPlano::Inicio, .type = FieldType::Boolean});
        linhas.addField({.name = LinhaPlano::Tipo, .type = FieldType::Integer});
        for (const QString &nome : {LinhaPlano::Texto1, LinhaPlano::Texto2, LinhaPlano::Texto3})
            linhas.addField({.name = nome, .type = FieldType::Memo});
    }
    linhas.close();
    linhas.createDataSet();

    ClientDataSet &planos = dm.cdsPlanoAntigo;
    // With the plans closed the result is an open dataset without lines, not an error.
    if (!planos.isActive())
        return;
    // Taken before the walk, which runs the module's own cursor to the end and would otherwise
    // leave other users of the dataset on another plan.
    const Bookmark atual = planos.bookmark();
    LinhasDoPlano plano(dm, opcoes, linhas);
    for (planos.first(); !planos.eof(); planos.next())
        plano.Montar();
    if (planos.bookmarkValid(atual))
        planos.gotoBookmark(atual);
    linhas.first();
}

// The answer is the flag turned round: "N" gives "Sim" and "S" gives "Não". Any other value, an
// empty or lower-case one included, counts as not informed.
QString RespostaRede(const QString &lgPlanoReembolso)
{
    if (lgPlanoReembolso == QLatin1String("N"))
        return QStringLiteral("Sim");
    if (lgPlanoReembolso == QLatin1String("S"))
        return QStringLiteral("Não");
    return QStringLiteral("<não informado>");
}

// "199907" gives "07" from position 4 and "1999" from the left, so "07/1999". An empty date stays
// empty instead of becoming a lone slash; the length of other values is not checked.
QString MesAnoComercializacao(const QString &anoMes)
{
    if (anoMes.isEmpty())
        return QString();
    return anoMes.mid(4, 2) + QLatin1Char('/') + anoMes.left(4);
}

// Both flags set give "Co-participacao + Franquia", one gives its name alone and none gives an
// empty text. A null value reads as an empty string and so counts as not set.
QString FatorModerador(const QVariant &coparticipacao, const QVariant &franquia)
{
    QStringList fatores;
    if (coparticipacao.toString() == QLatin1String("S"))
        fatores << QStringLiteral("Co-participacao");
    if (franquia.toString() == QLatin1String("S"))
        fatores << QStringLiteral("Franquia");
    return fatores.join(QStringLiteral(" + "));
}
