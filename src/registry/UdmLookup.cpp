/*
 * Binds thirteen read-only data sets to one code table each and formats the display code of a
 * speciality. The constructor only sets up providers, fields and sort orders; rows are read when
 * Abrir or AbrirTodos runs, and a set that is already open is left as it is. AbrirTodos names the
 * sets by hand, so a new table needs an entry both there and in the constructor.
 */
#include "UdmLookup.h"

#include "UDmConexao.h"
#include "data/Field.h"

TdmLookup *dmLookup = nullptr;

// Padding comes before the split: 123 becomes 00123 and then 001.23. A null identifier gives a
// null string, so a row without a speciality does not show 000.00.
QString CodigoEspecialidade(const QVariant &idEspecialidade)
{
    if (idEspecialidade.isNull())
        return {};
    const QString digitos = QStringLiteral("%1").arg(idEspecialidade.toLongLong(), 5, 10, QLatin1Char('0'));
    return digitos.left(3) + QLatin1Char('.') + digitos.mid(3, 2);
}

TdmLookup::TdmLookup(TDmConexao &conexao) : m_conexao(conexao)
{
    Configurar(cdsSegmentacao, QStringLiteral("TA_SEGMENTACAO"));
    Configurar(cdsAbrangencia, QStringLiteral("TA_ABRANGENCIA"));
    Configurar(cdsContratacao, QStringLiteral("TA_CONTRATACAO"));
    Configurar(cdsModFinanc, QStringLiteral("TA_MODALIDADE_FINANCIAMENTO"));
    Configurar(cdsClausulaReajuste, QStringLiteral("TA_CLAUSULA_REAJUSTE"));
    Configurar(cdsClausulaRecisao, QStringLiteral("TA_CLAUSULA_RECISAO"));
    Configurar(cdsClausulaFaixaE, QStringLiteral("TA_CLAUSULA_FAIXA_ETARIA"));
    Configurar(cdsClausulaImpacF, QStringLiteral("TA_CLAUSULA_IMPAC_FINANC"));
    Configurar(cdsExclusaoCobert, QStringLiteral("TA_EXCLUSAO_COBERTURA"));
    Configurar(cdsItemExclCobert, QStringLiteral("TA_ITEM_EXCLUSAO_COBERTURA"));
    Configurar(cdsAtendimento, QStringLiteral("TA_ATENDIMENTO"));
    Configurar(cdsEspecialidade, QStringLiteral("TA_ESPECIALIDADE"));
    Configurar(cdsDiagnostico, QStringLiteral("TA_DIAGNOSTICO"));

    cdsEspecialidade.addField({.name = QStringLiteral("CodDescEspecialidade"), .type = FieldType::String, .size = 100,
                               .kind = FieldKind::Calculated});
    cdsEspecialidade.onCalcFields = [](ClientDataSet &ds) {
        ds.fieldByName(QStringLiteral("CodDescEspecialidade"))
            .setValue(CodigoEspecialidade(ds.fieldByName(QStringLiteral("id_especialidade")).value()));
    };
    cdsEspecialidade.setIndexFieldNames(QStringLiteral("DE_ESPECIALIDADE"));
    cdsDiagnostico.setIndexFieldNames(QStringLiteral("DE_DIAGNOSTICO"));
}

// The data set gets a bare pointer, so the provider is kept in m_providers. Moving the unique_ptr
// into the vector leaves the provider itself at the same address.
void TdmLookup::Configurar(ClientDataSet &dataSet, const QString &tabela)
{
    auto provider = std::make_unique<DataSetProvider>(m_conexao.ADOConnection);
    provider->setSql(QStringLiteral("SELECT * FROM ") + tabela);
    dataSet.setProvider(provider.get());
    dataSet.setReadOnly(true);
    m_providers.push_back(std::move(provider));
}

void TdmLookup::Abrir(ClientDataSet &dataSet)
{
    if (!dataSet.isActive())
        dataSet.open();
}

void TdmLookup::AbrirTodos()
{
    for (ClientDataSet *ds : {&cdsSegmentacao, &cdsAbrangencia, &cdsContratacao, &cdsModFinanc, &cdsClausulaReajuste,
                              &cdsClausulaRecisao, &cdsClausulaFaixaE, &cdsClausulaImpacF, &cdsExclusaoCobert,
                              &cdsItemExclCobert, &cdsAtendimento, &cdsEspecialidade, &cdsDiagnostico})
        Abrir(*ds);
}
