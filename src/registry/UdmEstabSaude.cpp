/*
 * Sets up the dataset of health establishments, two fixed lists for its type fields and the
 * handlers that guard its rows. A new row gets a provisional identifier, which the provider
 * settles when the row is written. Posting runs CriticarEstabelecimento without a list, so the
 * first broken rule stops it; a batch caller passes a list and collects the lines instead. The
 * queries share m_conexao.qryGeneric, so a result must be read before another method here runs its
 * own.
 */
#include "UdmEstabSaude.h"

#include "SilentAbort.h"
#include "UDmConexao.h"
#include "UDmMunicipio.h"
#include "ValidaCPFeCGC.h"
#include "data/Field.h"
#include "data/FieldFormat.h"
#include "interaction/MyMessageDlg.h"

#include <QDateTime>

TdmEstabSaude *dmEstabSaude = nullptr;

namespace {

FieldDef campo(const char *nome, const char *rotulo)
{
    return {.name = QString::fromLatin1(nome), .displayLabel = QString::fromUtf8(rotulo)};
}

void adicionarOpcao(ClientDataSet &lista, const QVariant &codigo, const QString &descricao)
{
    lista.append();
    lista.fieldByName(QStringLiteral("codigo")).setValue(codigo);
    lista.fieldByName(QStringLiteral("descricao")).setValue(descricao);
    lista.post();
}

} // namespace

TdmEstabSaude::TdmEstabSaude(TDmConexao &conexao, TdmMunicipio &municipio)
    : m_conexao(conexao), dspEstabSaude(conexao.ADOConnection)
{
    CriarListasFixas();

    dspEstabSaude.setSql(QStringList{QStringLiteral("SELECT * FROM TB_ESTAB_SAUDE"), QStringLiteral("WHERE"),
                                     QStringLiteral("  ID_ESTAB_SAUDE = :ID_ESTAB_SAUDE"), QString()});
    cdsEstabSaude.setProvider(&dspEstabSaude);
    // Settles the identifier at writing time. If the row holds 41 and the largest stored one is
    // still 40, proximo is 41 and the row keeps 41; if 41 has been stored meanwhile, proximo is 42
    // and the row takes 42.
    dspEstabSaude.setNewKey(QStringLiteral("id_estab_saude"),
                            [this](const QVariant &atual) { return IdentificadorLivre(atual, NovoIdEstabelecimento()); });
    FieldDef cnpj = campo("cd_cnpj_estab_saude", "CNPJ");
    cnpj.editMask = QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99;0;_");
    cdsEstabSaude.addField(cnpj);
    cdsEstabSaude.addField(campo("nm_razao_social_estab_saude", "Razão Social"));
    cdsEstabSaude.addField({.name = QStringLiteral("Municipio"),
                            .type = FieldType::String,
                            .size = 45,
                            .kind = FieldKind::Lookup,
                            .lookup = {&municipio.cdsLkpMunicipios, QStringLiteral("codigomunicipio"),
                                       QStringLiteral("codigomunicipio"), QStringLiteral("MunicipioUf")}});
    FieldDef cnes = campo("cd_cnes", "CNES");
    cnes.editMask = QStringLiteral("9999999;0; ");
    cdsEstabSaude.addField(cnes);
    cdsEstabSaude.addField(campo("cd_tipo_estab_saude", "Tipo de vínculo"));
    cdsEstabSaude.addField(campo("cd_tipo_contrato_estab_saude", "Tipo de contratação"));
    FieldDef vinculo = campo("dt_vinculo_oper", "Data de início do serviço");
    vinculo.displayFormat = QStringLiteral("dd/mm/yyyy");
    cdsEstabSaude.addField(vinculo);
    FieldDef contrato = campo("dt_contrato_oper", "Data do contrato");
    contrato.displayFormat = QStringLiteral("dd/mm/yyyy");
    cdsEstabSaude.addField(contrato);

    // The number is not stored yet, so another copy may use it before this row is written; the
    // setNewKey callback looks again then. It is needed this early because the duplicate rule at
    // posting uses it to leave the row itself out.
    cdsEstabSaude.onNewRecord = [this](ClientDataSet &e) {
        e.fieldByName(QStringLiteral("id_estab_saude")).setValue(NovoIdEstabelecimento());
        e.fieldByName(QStringLiteral("lg_novo")).setValue(QStringLiteral("S"));
    };
    cdsEstabSaude.beforePost = [this](ClientDataSet &e) { CriticarEstabelecimento(e, nullptr); };
    // The user is told why here, so what stops the deletion is the silent exception, thrown before
    // the row is touched.
    cdsEstabSaude.beforeDelete = [this](ClientDataSet &e) {
        if (!EstabelecimentoVinculado(e.fieldByName(QStringLiteral("id_estab_saude")).asInteger()))
            return;
        MyMessageDlg(QStringLiteral("Este estabelecimento de saúde não pode ser excluído, pois faz parte da rede "
                                    "hospitalar de algum plano."),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
        throw SilentAbort();
    };
}

// These lists have no provider: the fields are declared first, createDataSet then makes the
// dataset in memory, and rows can be appended after that. The codes are integers in one list and
// single letters in the other.
void TdmEstabSaude::CriarListasFixas()
{
    cdsTipoVinculo.addField({.name = QStringLiteral("codigo"), .type = FieldType::Integer});
    cdsTipoVinculo.addField({.name = QStringLiteral("descricao"), .type = FieldType::String, .size = 20});
    cdsTipoVinculo.createDataSet();
    adicionarOpcao(cdsTipoVinculo, VinculoProprio, QStringLiteral("Próprio"));
    adicionarOpcao(cdsTipoVinculo, VinculoContratualizado, QStringLiteral("Contratualizado"));

    cdsTipoContratacao.addField({.name = QStringLiteral("codigo"), .type = FieldType::String, .size = 1});
    cdsTipoContratacao.addField({.name = QStringLiteral("descricao"), .type = FieldType::String, .size = 20});
    cdsTipoContratacao.createDataSet();
    adicionarOpcao(cdsTipoContratacao, QStringLiteral("D"), QStringLiteral("Direta"));
    adicionarOpcao(cdsTipoContratacao, QStringLiteral("I"), QStringLiteral("Indireta"));
}

// The lock is taken before the maximum is read; the other way round, two copies could both read 40
// and both return 41.
int TdmEstabSaude::NovoIdEstabelecimento()
{
    m_conexao.ADOConnection.lockNewKeys(QStringLiteral("TB_ESTAB_SAUDE"));
    m_conexao.AbrirConsulta(QStringLiteral("SELECT MAX(id_estab_saude) AS MAX_ID FROM TB_ESTAB_SAUDE"));
    return m_conexao.qryGeneric.asInteger(QStringLiteral("MAX_ID")) + 1;
}

bool TdmEstabSaude::EstabelecimentoVinculado(int idEstabelecimento)
{
    m_conexao.AbrirConsulta(QStringLiteral("SELECT 1 FROM RL_PLANO_ESTAB_SAUDE WHERE ID_ESTAB_SAUDE = ")
                            + QString::number(idEstabelecimento));
    return !m_conexao.qryGeneric.eof();
}

bool TdmEstabSaude::ExisteCNPJ(const QString &cnpj)
{
    // The query object is shared, so it is closed and emptied of an earlier query's parameters
    // before the new text is set.
    SqlQuery &q = m_conexao.qryGeneric;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT 1 FROM TB_ESTAB_SAUDE WHERE CD_CNPJ_ESTAB_SAUDE = :CNPJ"));
    q.setParam(QStringLiteral("CNPJ"), cnpj);
    q.open();
    return !q.eof();
}

// The row's own identifier is excluded, or saving an existing establishment again would find
// itself as a duplicate. outroId may be null, and it is written only when another row is found; on
// false it keeps the caller's value.
bool TdmEstabSaude::OutroComCNPJ(const QString &cnpj, int idEstabelecimento, int *outroId)
{
    SqlQuery &q = m_conexao.qryGeneric;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT 1, ID_ESTAB_SAUDE FROM TB_ESTAB_SAUDE WHERE CD_CNPJ_ESTAB_SAUDE = :CNPJ "
                            "AND ID_ESTAB_SAUDE <> :ID"));
    q.setParam(QStringLiteral("CNPJ"), cnpj);
    q.setParam(QStringLiteral("ID"), idEstabelecimento);
    q.open();
    if (q.eof())
        return false;
    if (outroId)
        *outroId = q.asInteger(QStringLiteral("ID_ESTAB_SAUDE"));
    return true;
}

// With a list, erro returns after adding its line, so the later rules still run and one
// establishment can add several lines. Without one, erro throws, and the order of the rules
// decides which message the user sees.
void TdmEstabSaude::CriticarEstabelecimento(ClientDataSet &e, ListaErros *lista)
{
    const auto texto = [&](const char *nome) { return e.fieldByName(QLatin1String(nome)).asString(); };
    const auto erro = [&](const char *nome, const char *longo, const QString &linha) {
        AdicionarErro(e, QLatin1String(nome), QString::fromUtf8(longo), lista, linha);
    };
    const QString cnpj = texto("cd_cnpj_estab_saude");
    const QString c = QStringLiteral("CNPJ ") + cnpj;

    if (cnpj.trimmed().isEmpty())
        erro("cd_cnpj_estab_saude", "Por favor, informe o CNPJ da entidade hospitalar.",
             QStringLiteral(": CNPJ da entidade hospitalar não informado"));
    if (!ValidarCNPJ(cnpj))
        erro("cd_cnpj_estab_saude", "CNPJ inválido", c + QStringLiteral(": CNPJ inválido"));
    if (OutroComCNPJ(cnpj, e.fieldByName(QStringLiteral("id_estab_saude")).asInteger()))
        erro("cd_cnpj_estab_saude", "CNPJ já cadastrado.", c + QStringLiteral(": CNPJ já cadastrado."));
    if (texto("nm_razao_social_estab_saude").trimmed().isEmpty())
        erro("nm_razao_social_estab_saude", "Por favor, informe a razão social da entidade hospitalar.",
             c + QStringLiteral(": Razão Social não informada"));
    // The rule tests the stored code, with 0 counting as not informed, while the cursor is sent to
    // the municipio field.
    if (e.fieldByName(QStringLiteral("codigomunicipio")).asInteger() == 0)
        erro("municipio", "Por favor, informe o município onde se localiza a entidade hospitalar.",
             c + QStringLiteral(": Município não informado"));
    if (texto("cd_tipo_estab_saude").trimmed().isEmpty())
        erro("cd_tipo_estab_saude", "Por favor, informe o Tipo de vínculo da entidade hospitalar com a operadora.",
             c + QStringLiteral(": Tipo de vínculo não informado"));
    // For type 1000 the contract rules below do not apply; type 2000 goes on to them.
    if (e.fieldByName(QStringLiteral("cd_tipo_estab_saude")).asInteger() == VinculoProprio)
        return;
    if (texto("cd_tipo_contrato_estab_saude").trimmed().isEmpty())
        erro("cd_tipo_contrato_estab_saude",
             "Por favor, informe o Tipo de contratualização da entidade hospitalar com a operadora.",
             c + QStringLiteral(": Tipo de contratualização não informado"));
    const Field &contrato = e.fieldByName(QStringLiteral("dt_contrato_oper"));
    // A missing date is accepted. The limit is the present moment, so today at midnight passes and
    // tomorrow at midnight is refused.
    if (!contrato.isNull() && contrato.asDateTime() > currentDateTimeValue())
        erro("dt_contrato_oper", "A Data do contrato não poderá ser superior à data atual.",
             c + QStringLiteral(": Data do contrato superior à data atual"));
}
