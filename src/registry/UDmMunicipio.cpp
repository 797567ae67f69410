/*
 * Serves the municipality list and its states from MUNICIPIOSIBGE: two read-only datasets, and
 * direct queries that answer questions about one code. The constructor only configures the
 * datasets and opens neither. The direct queries leave their result in the connection's shared
 * qryGeneric, so it has to be read before another query runs there.
 */
#include "UDmMunicipio.h"

#include "UDmConexao.h"
#include "data/Field.h"

TdmMunicipio *dmMunicipio = nullptr;

TdmMunicipio::TdmMunicipio(TDmConexao &conexao)
    : m_conexao(conexao), dspLkpMunicipios(conexao.ADOConnection), dspUF(conexao.ADOConnection)
{
    dspLkpMunicipios.setSql(QStringLiteral("SELECT * FROM MUNICIPIOSIBGE"));
    cdsLkpMunicipios.setProvider(&dspLkpMunicipios);
    cdsLkpMunicipios.setReadOnly(true);
    cdsLkpMunicipios.addField({.name = QStringLiteral("codigomunicipio"), .type = FieldType::Integer});
    cdsLkpMunicipios.addField({.name = QStringLiteral("uf"), .type = FieldType::String, .size = 2,
                               .displayLabel = QStringLiteral("UF")});
    cdsLkpMunicipios.addField({.name = QStringLiteral("nomemunicipio"), .type = FieldType::String, .size = 40,
                               .displayLabel = QStringLiteral("Município")});
    cdsLkpMunicipios.addField({.name = QStringLiteral("MunicipioUf"), .type = FieldType::String, .size = 45,
                               .kind = FieldKind::Calculated});
    // The calculated text is the municipality's trimmed name alone; the state does not go into it.
    cdsLkpMunicipios.onCalcFields = [](ClientDataSet &ds) {
        ds.fieldByName(QStringLiteral("MunicipioUf"))
            .setValue(ds.fieldByName(QStringLiteral("nomemunicipio")).asString().trimmed());
    };

    dspUF.setSql(QStringList{QStringLiteral("SELECT DISTINCT UF FROM MUNICIPIOSIBGE"), QStringLiteral("ORDER BY UF")});
    cdsUF.setProvider(&dspUF);
    cdsUF.setReadOnly(true);
}

bool TdmMunicipio::ExisteMunicipio(int codigo)
{
    // The selected 1 is never read: a first row, meaning not at the end, is the whole answer.
    m_conexao.AbrirConsulta(QStringLiteral("SELECT 1 FROM MUNICIPIOSIBGE WHERE CODIGOMUNICIPIO =") + QString::number(codigo));
    return !m_conexao.qryGeneric.eof();
}

QString TdmMunicipio::UFDoMunicipio(int codigo)
{
    m_conexao.AbrirConsulta(QStringLiteral("SELECT * FROM MUNICIPIOSIBGE WHERE CODIGOMUNICIPIO =") + QString::number(codigo));
    return m_conexao.qryGeneric.asString(QStringLiteral("UF"));
}

void TdmMunicipio::FiltrarUF(const QString &uf)
{
    // Only switches the filter off; the old filter text stays set but has no effect until a state
    // is given again.
    if (uf.trimmed().isEmpty()) {
        cdsLkpMunicipios.setFiltered(false);
        return;
    }
    QString literal = uf;
    // A quote inside a quoted literal is written twice: a'b becomes 'a''b', where a single quote
    // would end the literal early.
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    cdsLkpMunicipios.setFilter(QStringLiteral("UF = '") + literal + QLatin1Char('\''));
    cdsLkpMunicipios.setFiltered(true);
}
