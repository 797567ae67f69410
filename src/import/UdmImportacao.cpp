#include "UdmImportacao.h"

TdmImportacao::TdmImportacao()
{
    cdsImportacao.addField({.name = QStringLiteral("Linha"), .type = FieldType::String, .size = TamanhoLinha});
    cdsImportacao.addField({.name = QStringLiteral("id_plano_antigo"), .type = FieldType::Integer});
    cdsImportacao.createDataSet();
}
