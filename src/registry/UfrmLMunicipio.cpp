/*
 * Builds a browse-only list of municipalities from a single table. The constructor does all the
 * work: it declares three columns, sets their widths, hands the query to the base list and then
 * restricts the list to consultation. DmConexao must exist beforehand, since the query is bound to
 * its connection.
 */
#include "UfrmLMunicipio.h"

#include "DataGrid.h"
#include "UDmConexao.h"
#include "UFrameFiltro.h"

QPointer<TfrmLMunicipio> frmLMunicipio;

TfrmLMunicipio::TfrmLMunicipio(QWidget *parent) : TfrmModLista(parent), ADOQuery(DmConexao->ADOConnection)
{
    setObjectName(QStringLiteral("frmLMunicipio"));
    setWindowTitle(QStringLiteral("Consulta de Municípios"));

    cdsLista.addField({.name = QStringLiteral("codigomunicipio"),
                       .type = FieldType::Integer,
                       .displayLabel = QStringLiteral("Código"),
                       .alignment = Qt::AlignHCenter});
    cdsLista.addField({.name = QStringLiteral("uf"),
                       .type = FieldType::String,
                       .size = 2,
                       .displayLabel = QStringLiteral("UF"),
                       .alignment = Qt::AlignHCenter});
    cdsLista.addField({.name = QStringLiteral("nomemunicipio"),
                       .type = FieldType::String,
                       .size = 40,
                       .displayLabel = QStringLiteral("Nome")});
    RxDBGridLista->setColumnPixelWidth(QStringLiteral("codigomunicipio"), 79);
    RxDBGridLista->setColumnPixelWidth(QStringLiteral("uf"), 50);
    RxDBGridLista->setColumnPixelWidth(QStringLiteral("nomemunicipio"), 343);

    // The selected names match the fields declared above; a column added to one must be added to
    // the other to be shown.
    ADOQuery.sql() = {QStringLiteral("SELECT"), QStringLiteral("  codigomunicipio, uf, nomemunicipio"),
                      QStringLiteral("FROM"), QStringLiteral("  MUNICIPIOSIBGE")};
    CriarLista(&ADOQuery);
    FrameFiltro1->DefinirFuncaoMaiusculas(QStringLiteral("UCASE"));
    DefinirAbrirAoExibir(true);
    DefinirCampoFiltroInicial(QStringLiteral("codigomunicipio"));
    DefinirCampoOrdemInicial(QStringLiteral("codigomunicipio"));
    // This class provides no AbrirDetalhe of its own, so there is no municipality window for
    // editing to open.
    SomenteConsulta();
}
