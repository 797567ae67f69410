/*
 * Wires the old-plan dataset to its six nested details, to the list of establishments still
 * available to its network, and to the queries about stored plans. Opening or scrolling the plan
 * leads to AoChegarNoPlano, which reloads that list when m_carregarListas is set; closing the plan
 * discards the list and puts the usual query back. The handlers fill defaults and identifiers, run
 * the rules before a post and empty the details before a plan is deleted. Queries through
 * m_conexao.qryGeneric share one result, which must be read before the next of them runs.
 */
#include "UdmPlanoAntigo.h"

#include "UDmConexao.h"
#include "UTOperadora.h"
#include "UdmLookup.h"
#include "data/Field.h"
#include "interaction/Presenter.h"

TdmPlanoAntigo *dmPlanoAntigo = nullptr;

namespace {

// A CNPJ shown with its separators.
const QString MascaraCNPJ = QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99;0;_");

QStringList sqlFilho(const QString &tabela)
{
    return {QStringLiteral("SELECT * FROM ") + tabela, QStringLiteral("WHERE"),
            QStringLiteral("  ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO")};
}

// A description looked up in a code table. The one key name serves both sides, so the code column
// must be called the same in the plan's dataset and in the list.
FieldDef descricao(const char *nome, const char *rotulo, int largura, ClientDataSet &origem, const char *chave,
                   const char *resultado)
{
    return {.name = QString::fromLatin1(nome),
            .type = FieldType::String,
            .size = largura,
            .kind = FieldKind::Lookup,
            .displayLabel = QString::fromUtf8(rotulo),
            .lookup = {&origem, QString::fromLatin1(chave), QString::fromLatin1(chave), QString::fromLatin1(resultado)}};
}

FieldDef rotulado(const char *nome, const char *rotulo)
{
    return {.name = QString::fromLatin1(nome), .displayLabel = QString::fromUtf8(rotulo)};
}

FieldDef calculado(const char *nome, const char *rotulo, int largura)
{
    return {.name = QString::fromLatin1(nome),
            .type = FieldType::String,
            .size = largura,
            .kind = FieldKind::Calculated,
            .displayLabel = QString::fromUtf8(rotulo)};
}

} // namespace

TdmPlanoAntigo::TdmPlanoAntigo(TDmConexao &conexao, TdmLookup &lookup) : m_conexao(conexao), m_lookup(lookup)
{
    // Opened before the fields are configured, so the lookup lists already have their rows when
    // the first plan is shown.
    m_lookup.AbrirTodos();
    ConfigurarPlano();
    ConfigurarFilhos();
    ConfigurarExclusoes();
    ConfigurarListas();
}

// The handlers are detached before the members are destroyed: a close during destruction would
// otherwise run code that uses other members, such as the available list or the plan's provider,
// which may already be gone.
TdmPlanoAntigo::~TdmPlanoAntigo()
{
    cdsPlanoAntigo.afterClose = nullptr;
    cdsExcCobert.afterClose = nullptr;
}

// Creates a provider that m_providers owns. The container holds pointers, so the returned
// reference, and the address the datasets are given, stay valid when more providers are added. An
// empty tabela leaves the provider's table name unset.
DataSetProvider &TdmPlanoAntigo::Provider(const QStringList &sql, const QString &tabela)
{
    auto provider = std::make_unique<DataSetProvider>(m_conexao.ADOConnection);
    provider->setSql(sql);
    if (!tabela.isEmpty())
        provider->setTableName(tabela);
    m_providers.push_back(std::move(provider));
    return *m_providers.back();
}

// Pending changes are dropped before the close. A closed dataset is left alone, so callers need
// not test for it.
void TdmPlanoAntigo::FecharDescartando(ClientDataSet &dataSet)
{
    if (!dataSet.isActive())
        return;
    dataSet.cancelUpdates();
    dataSet.close();
}

void TdmPlanoAntigo::ConfigurarPlano()
{
    m_dspPlano = &Provider(SqlPlano);
    cdsPlanoAntigo.setProvider(m_dspPlano);
    // Checks the identifier once more at writing: the one given in beforePost stays unless a
    // stored plan has reached it.
    m_dspPlano->setNewKey(QStringLiteral("id_plano_antigo"),
                          [this](const QVariant &atual) { return IdentificadorLivre(atual, NovoIdPlano()); });
    cdsPlanoAntigo.addField(rotulado("cd_plano_oper", "Código"));
    cdsPlanoAntigo.addField(rotulado("nm_comercial_plano", "Nome do plano"));
    cdsPlanoAntigo.addField(rotulado("de_clau_reaj", "Transcrição da cláusula de reajuste"));
    cdsPlanoAntigo.addField(rotulado("de_clau_reci", "Transcrição da cláusula de rescisão"));
    cdsPlanoAntigo.addField(rotulado("lg_fm_coparticipacao", "Co-Participção"));
    cdsPlanoAntigo.addField(rotulado("lg_fm_franquia", "Franquia"));
    FieldDef segmentacao{.name = QStringLiteral("id_tipo_segm")};
    // AoChegarNoPlano also calls DefinirOdontologico, because moving to another plan brings a
    // different segmentation without anyone changing the field.
    segmentacao.onChange = [this](Field &) {
        DefinirOdontologico();
        AtualizarDisponiveis();
    };
    cdsPlanoAntigo.addField(segmentacao);
    cdsPlanoAntigo.addField(descricao("LkpSegmentacao", "Segmentação", 60, m_lookup.cdsSegmentacao, "id_tipo_segm", "de_tipo_segm"));
    cdsPlanoAntigo.addField(descricao("LkpAbrangencia", "Abrangência", 20, m_lookup.cdsAbrangencia, "id_tipo_abran", "de_tipo_abran"));
    cdsPlanoAntigo.addField(descricao("LkpContratacao", "Contratação", 30, m_lookup.cdsContratacao, "id_tipo_contr", "de_tipo_contr"));
    cdsPlanoAntigo.addField(descricao("LkpModFinanc", "Modalidade de financiamento", 15, m_lookup.cdsModFinanc,
                                      "id_tipo_moda_financ", "de_tipo_moda_financ"));
    cdsPlanoAntigo.addField(descricao("LkpClausulaReajuste", "Tipo da cláusula de reajuste", 40, m_lookup.cdsClausulaReajuste,
                                      "id_tipo_clau_reaj", "de_tipo_clau_reaj"));
    cdsPlanoAntigo.addField(descricao("LkpClausulaReci", "Tipo da cláusula de rescisão", 15, m_lookup.cdsClausulaRecisao,
                                      "id_tipo_clau_reci", "de_tipo_clau_reci"));
    cdsPlanoAntigo.addField(descricao("LkpClausulaFaixaE", "Tipo da cláusula de faixa etária", 80, m_lookup.cdsClausulaFaixaE,
                                      "id_tipo_clau_faix_etaria", "de_tipo_clau_faix_etaria"));

    cdsPlanoAntigo.afterOpen = [this](ClientDataSet &) { AoChegarNoPlano(); };
    cdsPlanoAntigo.afterScroll = [this](ClientDataSet &) { AoChegarNoPlano(); };
    // AbrirPlanos replaces the provider's query, so SqlPlano is put back on closing; otherwise the
    // next plain open would list plans with the replaced query.
    cdsPlanoAntigo.afterClose = [this](ClientDataSet &) {
        FecharDescartando(cdsEntidadesDisponiveis);
        m_dspPlano->setSql(SqlPlano);
    };
    cdsPlanoAntigo.onNewRecord = [](ClientDataSet &plano) {
        plano.fieldByName(QStringLiteral("nr_reg_oper")).setValue(Operadora() ? Operadora()->Registro : QString());
        plano.fieldByName(QStringLiteral("lg_novo")).setValue(QStringLiteral("S"));
        plano.fieldByName(QStringLiteral("lg_fm_coparticipacao")).setValue(QStringLiteral("N"));
        plano.fieldByName(QStringLiteral("lg_fm_franquia")).setValue(QStringLiteral("N"));
    };
    // An inserted plan takes a fresh identifier at posting, while an edited one keeps its own. The
    // code loses its outer blanks (" P1 " becomes "P1"), but a null code is skipped so that it
    // stays null instead of turning into an empty text.
    cdsPlanoAntigo.beforePost = [this](ClientDataSet &plano) {
        if (plano.state() == DataSetState::Insert)
            plano.fieldByName(QStringLiteral("id_plano_antigo")).setValue(NovoIdPlano());
        Field &codigo = plano.fieldByName(QStringLiteral("cd_plano_oper"));
        if (!codigo.isNull())
            codigo.setValue(codigo.asString().trimmed());
    };
    // Runs while the plan still exists, so its details are emptied first. An exception from one of
    // them leaves the handler before the plan is deleted.
    cdsPlanoAntigo.beforeDelete = [this](ClientDataSet &) {
        for (ClientDataSet *filho : {&cdsFaixaEtaria, &cdsClaImpFinanc, &cdsClaCobAssist, &cdsClaExclusao, &cdsExcCobert,
                                     &cdsRedeHospitalar})
            ApagarTodos(*filho);
    };
}

// The available list depends on the plan's identifier through its parameter, so it has to be
// closed, given the new value and opened again. Unsaved changes in it are discarded on the way.
// With m_carregarListas off the list is left as it is, but DefinirOdontologico still runs.
void TdmPlanoAntigo::AoChegarNoPlano()
{
    if (m_carregarListas) {
        FecharDescartando(cdsEntidadesDisponiveis);
        cdsEntidadesDisponiveis.params().setValue(QStringLiteral("ID_PLANO_ANTIGO"),
                                                  cdsPlanoAntigo.fieldByName(QStringLiteral("id_plano_antigo")).value());
        cdsEntidadesDisponiveis.open();
    }
    DefinirOdontologico();
}

void TdmPlanoAntigo::ConfigurarFilhos()
{
    cdsFaixaEtaria.setProvider(&Provider(sqlFilho(QStringLiteral("TB_FAIXA_ETARIA"))));
    // The band grid shows its three columns centred.
    FieldDef inicial = rotulado("nr_idade_inicial", "Idade Inicial");
    inicial.alignment = Qt::AlignHCenter;
    cdsFaixaEtaria.addField(inicial);
    FieldDef ultima = rotulado("nr_idade_final", "Idade Final");
    ultima.alignment = Qt::AlignHCenter;
    cdsFaixaEtaria.addField(ultima);
    FieldDef percentual = rotulado("pc_reajuste", "Reajuste (%)");
    percentual.displayFormat = QStringLiteral("##0.00");
    percentual.alignment = Qt::AlignHCenter;
    cdsFaixaEtaria.addField(percentual);
    // AntesDeInserirFaixa relies on this order: the last row must be the band with the highest
    // initial age.
    cdsFaixaEtaria.setIndexFieldNames(QStringLiteral("nr_idade_inicial"));
    cdsFaixaEtaria.afterOpen = [this](ClientDataSet &) { m_proximaIdadeInicial = 0; };
    // The next initial age is worked out before the insertion, since finding it moves the cursor
    // to the last band; onNewRecord then just writes it and sends the user to the final age.
    cdsFaixaEtaria.beforeInsert = [this](ClientDataSet &) { AntesDeInserirFaixa(); };
    cdsFaixaEtaria.onNewRecord = [this](ClientDataSet &faixa) {
        faixa.fieldByName(QStringLiteral("nr_idade_inicial")).setValue(m_proximaIdadeInicial);
        presenter().focusField(faixa, QStringLiteral("nr_idade_final"));
    };
    // The plan's clause type is read at each post, so a type changed after the band was inserted
    // is the one that counts.
    cdsFaixaEtaria.beforePost = [this](ClientDataSet &faixa) {
        CriticarFaixaEtaria(faixa, cdsPlanoAntigo.fieldByName(QStringLiteral("id_tipo_clau_faix_etaria")).asInteger(), nullptr);
    };

    cdsClaImpFinanc.setProvider(&Provider(sqlFilho(QStringLiteral("TB_CLAUSULA_IMPAC_FINANC"))));
    cdsClaImpFinanc.addField(descricao("Tipo", "Tipo", 40, m_lookup.cdsClausulaImpacF, "id_tipo_clau_impa_financ",
                                       "de_tipo_clau_impa_financ"));
    cdsClaImpFinanc.addField(calculado("TxtIniClaussula", "Cláusula", 70));
    // The limit passed equals the field's width. A clause of 200 characters is cut to its first
    // 67, trimmed, plus three points, which is at most 70.
    cdsClaImpFinanc.onCalcFields = [](ClientDataSet &c) {
        c.fieldByName(QStringLiteral("TxtIniClaussula"))
            .setValue(ResumirTexto(c.fieldByName(QStringLiteral("de_clau_financ")).asString(), 70));
    };
    cdsClaImpFinanc.beforePost = [this](ClientDataSet &c) {
        CriticarClausulaImpacto(c, cdsPlanoAntigo.fieldByName(QStringLiteral("cd_plano_oper")).asString(), nullptr);
    };

    cdsClaCobAssist.setProvider(&Provider(sqlFilho(QStringLiteral("TB_CLAUSULA_COBERTURA_ASSISTENCIAL"))));
    cdsClaCobAssist.addField(calculado("TxtIniClausula", "Cláusula", 95));
    cdsClaCobAssist.onCalcFields = [](ClientDataSet &c) {
        c.fieldByName(QStringLiteral("TxtIniClausula"))
            .setValue(ResumirTexto(c.fieldByName(QStringLiteral("de_clau_cobe_assi")).asString(), 95));
    };
    cdsClaCobAssist.beforePost = [this](ClientDataSet &c) { CriticarClausulaCobertura(c, nullptr); };

    cdsClaExclusao.setProvider(&Provider(sqlFilho(QStringLiteral("TB_CLAUSULA_EXCLUSAO"))));
    cdsClaExclusao.addField(calculado("TxtIniClausula", "Cláusula", 95));
    cdsClaExclusao.onCalcFields = [](ClientDataSet &c) {
        c.fieldByName(QStringLiteral("TxtIniClausula"))
            .setValue(ResumirTexto(c.fieldByName(QStringLiteral("de_clau_exclusao")).asString(), 95));
    };
    cdsClaExclusao.beforePost = [this](ClientDataSet &c) { CriticarClausulaExclusao(c, nullptr); };

    // The query joins two tables, so the one to write to is named explicitly. The establishment's
    // columns are there for display and are marked inUpdate = false; a row is identified by plan
    // and establishment together.
    cdsRedeHospitalar.setProvider(&Provider(
        {QStringLiteral("SELECT"), QStringLiteral("  PES.*,"), QStringLiteral("  EST.cd_cnpj_estab_saude,"),
         QStringLiteral("  EST.nm_razao_social_estab_saude,"), QStringLiteral("  EST.codigomunicipio"), QStringLiteral("FROM"),
         QStringLiteral("  RL_PLANO_ESTAB_SAUDE PES,"), QStringLiteral("  TB_ESTAB_SAUDE       EST"),
         QStringLiteral("WHERE PES.ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO"),
         QStringLiteral("  AND PES.id_estab_saude  = EST.id_estab_saude"), QString(), QString()},
        QStringLiteral("RL_PLANO_ESTAB_SAUDE")));
    cdsRedeHospitalar.addField({.name = QStringLiteral("id_plano_antigo"), .inKey = true});
    cdsRedeHospitalar.addField({.name = QStringLiteral("id_estab_saude"), .inKey = true});
    cdsRedeHospitalar.addField({.name = QStringLiteral("cd_cnpj_estab_saude"), .displayLabel = QStringLiteral("CNPJ"),
                                .inUpdate = false, .editMask = MascaraCNPJ});
    cdsRedeHospitalar.addField({.name = QStringLiteral("nm_razao_social_estab_saude"), .size = 100,
                                .displayLabel = QStringLiteral("Razão Social"), .inUpdate = false});
    cdsRedeHospitalar.addField({.name = QStringLiteral("codigomunicipio"), .inUpdate = false});

    // beforeDelete empties these same six datasets by name, so a detail added here has to be added
    // there too.
    cdsPlanoAntigo.addNestedDetail(cdsFaixaEtaria, QStringLiteral("qryFaixaEtaria"));
    cdsPlanoAntigo.addNestedDetail(cdsClaImpFinanc, QStringLiteral("qryClaImpFinanc"));
    cdsPlanoAntigo.addNestedDetail(cdsClaCobAssist, QStringLiteral("qryClaCobAssist"));
    cdsPlanoAntigo.addNestedDetail(cdsClaExclusao, QStringLiteral("qryClaExclusao"));
    cdsPlanoAntigo.addNestedDetail(cdsExcCobert, QStringLiteral("qryExcCobert"));
    cdsPlanoAntigo.addNestedDetail(cdsRedeHospitalar, QStringLiteral("qryRedeHospitalar"));
}

// Proposes the age after the last band's final one: 18 gives 19. A band ending at 99 would give
// 100, so the proposal is held at 99. With no bands it starts at 0.
void TdmPlanoAntigo::AntesDeInserirFaixa()
{
    if (cdsFaixaEtaria.isEmpty()) {
        m_proximaIdadeInicial = 0;
        return;
    }
    cdsFaixaEtaria.last();
    const int seguinte = cdsFaixaEtaria.fieldByName(QStringLiteral("nr_idade_final")).asInteger() + 1;
    m_proximaIdadeInicial = seguinte >= 100 ? 99 : seguinte;
}

void TdmPlanoAntigo::ConfigurarListas()
{
    // Lists the establishments that are not in the plan's network. With a null identifier the
    // inner query finds nothing, so all establishments are offered.
    cdsEntidadesDisponiveis.setProvider(&Provider(
        {QStringLiteral("SELECT T.ID_ESTAB_SAUDE, CD_CNPJ_ESTAB_SAUDE, "), QStringLiteral("               NM_RAZAO_SOCIAL_ESTAB_SAUDE, CODIGOMUNICIPIO"),
         QStringLiteral("FROM TB_ESTAB_SAUDE T"), QStringLiteral("WHERE"), QStringLiteral("   T.ID_ESTAB_SAUDE NOT IN"),
         QStringLiteral("   (SELECT R.ID_ESTAB_SAUDE "), QStringLiteral("    FROM RL_PLANO_ESTAB_SAUDE R "),
         QStringLiteral("    WHERE "), QStringLiteral("    R.ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO)")}));
    // Calculated because the query does not return it. MoverRegistros reads source fields by the
    // destination's names, so a row moved into the network takes its plan identifier from here.
    cdsEntidadesDisponiveis.addField({.name = QStringLiteral("ID_PLANO_ANTIGO"), .type = FieldType::Integer,
                                      .kind = FieldKind::Calculated});
    cdsEntidadesDisponiveis.addField({.name = QStringLiteral("ID_ESTAB_SAUDE")});
    cdsEntidadesDisponiveis.addField(
        {.name = QStringLiteral("CD_CNPJ_ESTAB_SAUDE"), .displayLabel = QStringLiteral("CNPJ"), .editMask = MascaraCNPJ});
    cdsEntidadesDisponiveis.addField({.name = QStringLiteral("NM_RAZAO_SOCIAL_ESTAB_SAUDE"), .size = 100,
                                      .displayLabel = QStringLiteral("Razão Social")});
    // Read only so that a row moved into the network (cdsRedeHospitalar)
    // carries every field of the network's rows.
    cdsEntidadesDisponiveis.addField({.name = QStringLiteral("CODIGOMUNICIPIO"), .visible = false});
    // The plan may be closed while this list is being calculated; the identifier is then null.
    cdsEntidadesDisponiveis.onCalcFields = [this](ClientDataSet &ds) {
        ds.fieldByName(QStringLiteral("ID_PLANO_ANTIGO"))
            .setValue(cdsPlanoAntigo.isActive() ? cdsPlanoAntigo.fieldByName(QStringLiteral("id_plano_antigo")).value()
                                                : QVariant());
    };

    cdsIndiceReajuste.setProvider(&Provider({QStringLiteral("select id_indice_reajuste, de_indice_reajuste"),
                                             QStringLiteral("from  ta_indice_reajuste"),
                                             QStringLiteral("order by de_indice_reajuste")}));
    cdsIndiceReajuste.setReadOnly(true);
}

// The key lock precedes the read, so the maximum cannot be shared with another copy about to save.
// A largest identifier of 12 gives 13.
int TdmPlanoAntigo::NovoIdPlano()
{
    m_conexao.ADOConnection.lockNewKeys(QStringLiteral("TB_PLANO_ANTIGO"));
    m_conexao.AbrirConsulta(QStringLiteral("SELECT MAX(id_plano_antigo) AS MAX_ID FROM TB_PLANO_ANTIGO"));
    return m_conexao.qryGeneric.asInteger(QStringLiteral("MAX_ID")) + 1;
}

// Answers from the plan's own flag and does not look for rows in RL_PLANO_ESTAB_SAUDE: a plan
// marked 'N' gives true even with no establishment yet. An unknown plan gives false.
bool TdmPlanoAntigo::PlanoPossuiRede(int idPlano)
{
    m_conexao.AbrirConsulta(QStringLiteral("SELECT 1 FROM TB_PLANO_ANTIGO WHERE ID_PLANO_ANTIGO=") + QString::number(idPlano)
                            + QStringLiteral(" AND LG_PLANO_REEMBOLSO='N'"));
    return !m_conexao.qryGeneric.eof();
}

// redeFlag may be null; otherwise it receives the plan's lg_plano_reembolso, or an empty text when
// the code is not found.
bool TdmPlanoAntigo::ExisteCodigoPlano(const QString &codigo, QString *redeFlag)
{
    SqlQuery &q = m_conexao.qryGeneric;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT 1, lg_plano_reembolso FROM TB_PLANO_ANTIGO WHERE CD_PLANO_OPER = :CODIGO"));
    q.setParam(QStringLiteral("CODIGO"), codigo);
    q.open();
    const bool existe = !q.eof();
    if (redeFlag)
        *redeFlag = existe ? q.asString(QStringLiteral("lg_plano_reembolso")) : QString();
    return existe;
}

// Uses the map filled by GuardarCodigosDosPlanos when there is one, and asks the database for a
// plan it lacks, such as one stored later. A code found in the map is not checked again, so a plan
// recoded afterwards still gives its old code.
QString TdmPlanoAntigo::CodigoDoPlano(const QVariant &idPlano)
{
    if (m_codigosDosPlanos) {
        const auto guardado = m_codigosDosPlanos->constFind(idPlano.toLongLong());
        if (guardado != m_codigosDosPlanos->cend())
            return *guardado;
    }
    m_conexao.AbrirConsulta(QStringLiteral("SELECT CD_PLANO_OPER FROM TB_PLANO_ANTIGO WHERE ID_PLANO_ANTIGO =")
                            + QString::number(idPlano.toLongLong()));
    return m_conexao.qryGeneric.asString(QStringLiteral("CD_PLANO_OPER"));
}

// Reads all codes in one query, sparing CodigoDoPlano a query per plan. It uses a query of its
// own, leaving qryGeneric's result alone, and replaces the map only after the whole read, so a
// failure halfway keeps the former one.
void TdmPlanoAntigo::GuardarCodigosDosPlanos()
{
    QHash<qlonglong, QString> codigos;
    SqlQuery consulta(m_conexao.ADOConnection);
    consulta.setSql(QStringLiteral("SELECT ID_PLANO_ANTIGO, CD_PLANO_OPER FROM TB_PLANO_ANTIGO"));
    for (consulta.open(); !consulta.eof(); consulta.next())
        codigos.insert(consulta.value(QStringLiteral("ID_PLANO_ANTIGO")).toLongLong(),
                       consulta.asString(QStringLiteral("CD_PLANO_OPER")));
    m_codigosDosPlanos = std::move(codigos);
}

void TdmPlanoAntigo::AbrirPlanos(bool somenteComRede)
{
    BusyCursor ampulheta;
    // The close must come before the new query is set, because afterClose puts SqlPlano back and
    // would overwrite it.
    cdsPlanoAntigo.close();
    cdsPlanoAntigo.setIndexFieldNames(QString());
    QString sql = QStringLiteral("SELECT PA.* FROM TB_PLANO_ANTIGO PA");
    // A subquery rather than a join, so a plan with three establishments is listed once and not
    // three times.
    if (somenteComRede)
        sql += QStringLiteral(" WHERE PA.ID_PLANO_ANTIGO IN (SELECT PES.ID_PLANO_ANTIGO FROM RL_PLANO_ESTAB_SAUDE PES)");
    m_dspPlano->setSql(sql);
    // The new query has no parameters, so the dataset's are fetched again before it is opened.
    cdsPlanoAntigo.fetchParams();
    cdsPlanoAntigo.open();
    cdsPlanoAntigo.first();
}

// The close also sets off afterClose, which discards the available list and restores the usual
// query.
void TdmPlanoAntigo::FecharPlano()
{
    cdsPlanoAntigo.close();
}
