/*
 * Builds the tables one import works with and ties them to the connection. The constructor
 * declares the staging tables with their indexes, opens the reference lists at once, and gives the
 * stored-plan list and the writing views only their SQL, so those read nothing until someone opens
 * them. Staging tables have no provider and live in memory, while the views reach the database
 * through providers this object owns. The two emptying methods return the staging tables to their
 * declared, rowless state.
 */
#include "UdmImportacao.h"

#include "UDmConexao.h"
#include "UdmLookup.h"

namespace {

FieldDef Texto(const char *nome, int tamanho)
{
    return {.name = QString::fromLatin1(nome), .type = FieldType::String, .size = tamanho};
}

FieldDef TextoLongo(const char *nome)
{
    return {.name = QString::fromLatin1(nome), .type = FieldType::Memo};
}

FieldDef Inteiro(const char *nome)
{
    return {.name = QString::fromLatin1(nome), .type = FieldType::Integer};
}

FieldDef Curto(const char *nome)
{
    return {.name = QString::fromLatin1(nome), .type = FieldType::SmallInt};
}

// Declares a field whose text is found in another table instead of being stored in the row. The
// same key name serves both sides, so the staged table and the looked-up table must both call the
// column chave. The field keeps a pointer to tabela, which therefore has to outlive the staging
// table. The label is read as UTF-8 because it may carry accents, unlike the field names.
FieldDef Descricao(const char *nome, const char *rotulo, int tamanho, ClientDataSet &tabela, const char *chave,
                   const char *resultado)
{
    return {.name = QString::fromLatin1(nome),
            .type = FieldType::String,
            .size = tamanho,
            .kind = FieldKind::Lookup,
            .displayLabel = QString::fromUtf8(rotulo),
            .lookup = {&tabela, QString::fromLatin1(chave), QString::fromLatin1(chave), QString::fromLatin1(resultado)}};
}

// Gives every staging table the same two closing fields, DadosOK and Linha, so the checks can
// treat the tables alike. The dataset is created last, once its whole structure is declared;
// callers add their indexes afterwards.
void Declarar(ClientDataSet &tabela, std::initializer_list<FieldDef> campos)
{
    for (const FieldDef &campo : campos)
        tabela.addField(campo);
    tabela.addField(Texto("DadosOK", 1));
    tabela.addField(Inteiro("Linha"));
    // Staged records are checked and let go, never written: no change log.
    tabela.setLogChanges(false);
    tabela.createDataSet();
}

} // namespace

TdmImportacao::TdmImportacao(TDmConexao &conexao, TdmLookup &lookup)
    : qryExcluiEstabSaude(conexao.ADOConnection), qryExcluiRedeHospitalar(conexao.ADOConnection),
      m_conexao(conexao), m_providerItemExclAtend(conexao.ADOConnection), m_providerIndiceReajuste(conexao.ADOConnection),
      m_providerPlanoImportacao(conexao.ADOConnection)
{
    // Dates are staged as plain text, so a value that is not a valid date can still be loaded and
    // reported by the checks instead of failing on assignment.
    Declarar(cdsCriticaPlanoAntigo,
             {Inteiro("id_plano_antigo"), Texto("nr_reg_oper", 6), Texto("cd_plano_oper", 20),
              Texto("nm_comercial_plano", 60), Curto("id_tipo_segm"), Curto("id_tipo_abran"), Curto("id_tipo_contr"),
              Curto("id_tipo_moda_financ"), Texto("dt_inic_comerc", 6), Texto("dt_fim_comerc", 6),
              Curto("id_tipo_clau_reaj"), TextoLongo("de_clau_reaj"), Curto("id_tipo_clau_reci"),
              TextoLongo("de_clau_reci"), Curto("id_tipo_clau_faix_etaria"), TextoLongo("de_clau_faix_etaria"),
              Texto("lg_plano_reembolso", 1), Texto("lg_fm_coparticipacao", 1), Texto("lg_fm_franquia", 1),
              Inteiro("ID_indice_reajuste")});
    cdsCriticaPlanoAntigo.addIndex(IndiceCodigoPlano, QStringLiteral("cd_plano_oper"));
    Declarar(cdsCriticaClaImpFinanc, {Inteiro("id_clau_impa_financ"), Inteiro("id_plano_antigo"),
                                      TextoLongo("de_clau_financ"), Curto("id_tipo_clau_impa_financ")});
    Declarar(cdsCriticaFaixaEtaria,
             {Inteiro("id_faix_etaria"), Inteiro("id_plano_antigo"), Curto("nr_idade_inicial"), Curto("nr_idade_final"),
              {.name = QStringLiteral("pc_reajuste"), .type = FieldType::Float}});
    cdsCriticaClaImpFinanc.addIndex(QStringLiteral("IdxPlanoClausula"), QStringLiteral("id_plano_antigo"));
    cdsCriticaFaixaEtaria.addIndex(QStringLiteral("IdxPlanoFaixa"), QStringLiteral("id_plano_antigo"));
    Declarar(cdsCriticaClaCobAssist,
             {Inteiro("id_clau_cobe_assi"), Inteiro("id_plano_antigo"), TextoLongo("de_clau_cobe_assi")});
    Declarar(cdsCriticaClaExclusao,
             {Inteiro("id_clau_exclusao"), Inteiro("id_plano_antigo"), TextoLongo("de_clau_exclusao")});
    cdsCriticaClaCobAssist.addIndex(QStringLiteral("IdxPlanoCobertura"), QStringLiteral("id_plano_antigo"));
    cdsCriticaClaExclusao.addIndex(QStringLiteral("IdxPlanoClausulaExclusao"), QStringLiteral("id_plano_antigo"));

    // The staged exclusions declared next take their descriptions from these two code tables, so
    // both are opened first.
    TdmLookup::Abrir(lookup.cdsExclusaoCobert);
    TdmLookup::Abrir(lookup.cdsItemExclCobert);
    // An exclusion carries two numbers: seqexclusao, by which the loading finds it, and
    // id_excl_cobertura, which its care types, specialties and diagnoses repeat. Those three
    // tables have no seqexclusao, so a part can only be tied to its exclusion through
    // id_excl_cobertura.
    Declarar(cdsCriticaExcCobert,
             {Inteiro("seqexclusao"), Inteiro("id_excl_cobertura"), Inteiro("id_plano_antigo"),
              Curto("nr_quant_por_ano"), Curto("id_tipo_excl_cobert"), Curto("id_item_excl_cobert"),
              TextoLongo("de_outras_excl_cobert"), Texto("de_outros_itens_excl_cobert", 80),
              Descricao("TipoExcCobert", "Tipo de Exclusão", 7, lookup.cdsExclusaoCobert, "id_tipo_excl_cobert",
                        "de_tipo_excl_cobert"),
              Descricao("ItemExcCobert", "Item de Exclusão", 50, lookup.cdsItemExclCobert, "id_item_excl_cobert",
                        "de_item_excl_cobert")});
    cdsCriticaExcCobert.addIndex(IndiceSeqExclusao, QStringLiteral("seqexclusao"));
    cdsCriticaExcCobert.addIndex(QStringLiteral("IdxPlanoExclusao"), QStringLiteral("id_plano_antigo"));
    Declarar(cdsCriticaAtendExcCobert, {Inteiro("id_excl_cobertura"), Inteiro("id_plano_antigo"), Curto("id_tipo_atend")});
    Declarar(cdsCriticaEspecExcCobert,
             {Inteiro("id_excl_cobertura"), Inteiro("id_plano_antigo"), Inteiro("id_especialidade")});
    Declarar(cdsCriticaDiagExcCobert,
             {Inteiro("id_excl_cobertura"), Inteiro("id_plano_antigo"), Texto("cd_diagnostico", 3)});
    // The critique restricts the staged clauses and exclusions to one plan,
    // and the parts to one exclusion, after the other: each restriction is
    // served by its index (the staged exclusion numbers are unique in the
    // file, so the parts' restriction needs no index on the plan).
    cdsCriticaAtendExcCobert.addIndex(QStringLiteral("IdxExclusaoAtendimento"), QStringLiteral("id_excl_cobertura"));
    cdsCriticaEspecExcCobert.addIndex(QStringLiteral("IdxExclusaoEspecialidade"), QStringLiteral("id_excl_cobertura"));
    cdsCriticaDiagExcCobert.addIndex(QStringLiteral("IdxExclusaoDiagnostico"), QStringLiteral("id_excl_cobertura"));

    // The CNPJ and CNES codes are text because their leading zeros count: "0012345" held as a
    // number would come back as 12345.
    Declarar(cdsCriticaEstabSaude,
             {Inteiro("id_estab_saude"), Texto("cd_cnpj_estab_saude", 14), Texto("nm_razao_social_estab_saude", 60),
              Inteiro("codigomunicipio"), Texto("lg_novo", 1), Texto("cd_cnes", 7), Inteiro("cd_tipo_estab_saude"),
              Texto("dt_vinculo_oper", 10), Texto("cd_tipo_contrato_estab_saude", 1), Texto("dt_contrato_oper", 10)});
    // Each staged link looks its establishment up by CNPJ.
    cdsCriticaEstabSaude.addIndex(QStringLiteral("IdxCnpjEstab"), QStringLiteral("cd_cnpj_estab_saude"));
    // And its plan among the stored ones by code, whatever the letter case.
    cdsPlanoImportacao.addIndex(QStringLiteral("IdxCodigoPlanoImportado"), QStringLiteral("cd_plano_oper"),
                                IndexOption::CaseInsensitive);

    // Both lists are queried here, so creating this object already needs a working connection.
    AbrirReferencia(cdsRlItemExclAtend, m_providerItemExclAtend, {QStringLiteral("select * from RL_ITEM_EXCL_ATEND")});
    AbrirReferencia(qryIndiceReajuste, m_providerIndiceReajuste,
                    {QStringLiteral("select id_indice_reajuste"), QStringLiteral("from  ta_indice_reajuste")});

    // Only what the links ask of a stored plan: not its clause texts.
    m_providerPlanoImportacao.setSql(
        QStringLiteral("SELECT id_plano_antigo, cd_plano_oper, lg_plano_reembolso FROM TB_PLANO_ANTIGO"));
    // The provider is only attached: the plans are read when the list is opened, so each opening
    // sees the table as it is then.
    cdsPlanoImportacao.setProvider(&m_providerPlanoImportacao);
    cdsPlanoImportacao.setReadOnly(true);
    cdsPlanoImportacao.setIndexFieldNames(QStringLiteral("cd_plano_oper"));

    // Builds the select for one plan's rows. The table name is joined into the text because SQL
    // cannot bind an identifier; the plan number stays a parameter and has to be set before the
    // view is opened.
    const auto porPlano = [](const char *tabela) {
        return QStringList{QStringLiteral("SELECT * FROM ") + QLatin1String(tabela), QStringLiteral("WHERE"),
                           QStringLiteral("  ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO")};
    };
    // For the parts of an exclusion, whose rows are picked by plan and exclusion together, so both
    // parameters have to be set before opening.
    const auto porExclusao = [](const char *tabela) {
        return QStringList{QStringLiteral("select * from ") + QLatin1String(tabela),
                           QStringLiteral("where id_plano_antigo = :id_plano_antigo"),
                           QStringLiteral("    and id_excl_cobertura = :id_excl_cobertura")};
    };
    DeclararVisao(cdsPlanoAntigo, porPlano("TB_PLANO_ANTIGO"));
    DeclararVisao(cdsExcCobert, porPlano("TB_EXCLUSAO_COBERTURA"));
    DeclararVisao(cdsAtendExcCobert, porExclusao("RL_ATENDIMENTO_EXCL_COBERT"));
    DeclararVisao(cdsEspecExcCobert, porExclusao("RL_ESPECIALIDADE_EXCL_COBERT"));
    DeclararVisao(cdsDiagExcCobert, porExclusao("RL_DIAGNOSTICO_EXCL_COBERT"));
    // Uses the same provider setup as the views above but is only read, which is why it takes no
    // parameter and is absent from VisoesGravacao.
    DeclararVisao(cdsEstabSaude, {QStringLiteral("SELECT * FROM TB_ESTAB_SAUDE")});
    cdsEstabSaude.setReadOnly(true);

    // Rows whose lg_novo is null stay, since a comparison with null is not true in SQL. Both
    // deletions are only prepared here and remove nothing until they are executed.
    qryExcluiEstabSaude.setSql(QStringLiteral("delete from TB_ESTAB_SAUDE where lg_novo <> 'N'"));
    qryExcluiRedeHospitalar.setSql(
        QStringLiteral("delete from RL_PLANO_ESTAB_SAUDE where id_plano_antigo = :id_plano_antigo"));
}

// The order matters to whoever writes the views in turn: the plan comes first, then its
// exclusions, then the three part tables whose rows carry the identifiers of both.
std::array<ClientDataSet *, 5> TdmImportacao::VisoesGravacao()
{
    return {&cdsPlanoAntigo, &cdsExcCobert, &cdsEspecExcCobert, &cdsAtendExcCobert, &cdsDiagExcCobert};
}

void TdmImportacao::DeclararVisao(ClientDataSet &visao, const QStringList &sql)
{
    auto provider = std::make_unique<DataSetProvider>(m_conexao.ADOConnection);
    provider->setSql(sql);
    // The database is held exclusively while importing: the key finds the row.
    provider->setUpdateMode(UpdateMode::WhereKeyOnly);
    // The view gets a bare pointer, so ownership goes to m_providersVisoes. Each provider is held
    // by its own unique_ptr, so its address stays the same when the vector grows.
    visao.setProvider(provider.get());
    m_providersVisoes.push_back(std::move(provider));
}

// EsvaziarRegistrosCritica works from this list. A new staging dataset has to be added here, with
// the array size raised, or its rows would survive the emptying.
std::array<ClientDataSet *, 10> TdmImportacao::TabelasCritica()
{
    return {&cdsCriticaPlanoAntigo,    &cdsCriticaClaImpFinanc,   &cdsCriticaFaixaEtaria,
            &cdsCriticaClaCobAssist,   &cdsCriticaClaExclusao,    &cdsCriticaExcCobert,
            &cdsCriticaAtendExcCobert, &cdsCriticaEspecExcCobert, &cdsCriticaDiagExcCobert,
            &cdsCriticaEstabSaude};
}

void TdmImportacao::EsvaziarTabelasCritica()
{
    // The links are kept in a VinculosImportacao and not in a dataset, so they are outside
    // TabelasCritica and are cleared on their own.
    EsvaziarRegistrosCritica();
    cdsCriticaRedeHospitalar.clear();
}

void TdmImportacao::EsvaziarRegistrosCritica()
{
    for (ClientDataSet *tabela : TabelasCritica()) {
        // Closing drops the rows and creating again starts from the fields already declared.
        // Calling Declarar again would instead add every field a second time.
        tabela->close();
        tabela->createDataSet();
    }
}

// Attaches a query to a list and reads it at once, read-only. The provider is a member passed by
// the constructor, because the dataset keeps pointing to it after this call.
void TdmImportacao::AbrirReferencia(ClientDataSet &dataSet, DataSetProvider &provider, const QStringList &sql)
{
    provider.setSql(sql);
    dataSet.setProvider(&provider);
    dataSet.setReadOnly(true);
    dataSet.open();
}
