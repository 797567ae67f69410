/*
 * Shows the health establishments in a searchable list and opens the detail window on the chosen
 * one. Building the window first clears placeholder contract dates in the table, then declares the
 * fields and column widths, and last hands the joined query to the base list with its filter
 * settings. Names of bond and contracting types come from the sets of dmEstabSaude, not from the
 * query. The municipality sets that the detail window opens stay open between visits and are
 * closed along with the list.
 */
#include "UfrmLEstabSaude.h"

#include "DataGrid.h"
#include "UDmConexao.h"
#include "UDmMunicipio.h"
#include "UFrameFiltro.h"
#include "UdmEstabSaude.h"
#include "UfrmDEstabSaude.h"
#include "data/Field.h"

// A QPointer turns null by itself when the window is destroyed, so testing it is enough to know
// whether the list still exists.
QPointer<TfrmLEstabSaude> frmLEstabSaude;

namespace {

// The label is read as UTF-8 because captions carry accents, as in "Razão Social"; field names are
// plain ASCII.
FieldDef visivel(const char *nome, FieldType tipo, const char *rotulo)
{
    return {.name = QString::fromLatin1(nome), .type = tipo, .displayLabel = QString::fromUtf8(rotulo)};
}

FieldDef oculto(const char *nome, FieldType tipo)
{
    return {.name = QString::fromLatin1(nome), .type = tipo, .visible = false};
}

} // namespace

// DmConexao and dmEstabSaude are used here without a null test, so both must exist before the
// window is created.
TfrmLEstabSaude::TfrmLEstabSaude(QWidget *parent) : TfrmModLista(parent), ADOQuery(DmConexao->ADOConnection)
{
    // A contract date of 0 (30/12/1899) means no contract date. The 0 is
    // compared as text: a server's date column holds text only.
    ADOQuery.setSql(QStringLiteral("update tb_estab_saude set dt_contrato_oper = null "
                                   "where CAST(dt_contrato_oper AS TEXT) = '0' "
                                   "or datetime(dt_contrato_oper) = '1899-12-30 00:00:00'"));
    // Runs on every opening of the window, while the query object still holds the update; the
    // SELECT replaces that text below.
    ADOQuery.execSQL();

    setObjectName(QStringLiteral("frmLEstabSaude"));
    setWindowTitle(QStringLiteral("Estabelecimentos de Saúde"));
    DeclararCampos();

    // The left join keeps establishments whose municipality code is empty or unknown; their name
    // and state come back null.
    ADOQuery.sql() = {QStringLiteral("SELECT"),
                      QStringLiteral("  EST.*,"),
                      QStringLiteral("  MUN.nomemunicipio,"),
                      QStringLiteral("  MUN.uf"),
                      QStringLiteral("FROM"),
                      QStringLiteral("  TB_ESTAB_SAUDE EST"),
                      QStringLiteral("LEFT JOIN MUNICIPIOSIBGE MUN "),
                      QStringLiteral("  ON EST.codigomunicipio = MUN.codigomunicipio"),
                      QString()};
    CriarLista(&ADOQuery);
    FrameFiltro1->DefinirFuncaoMaiusculas(QStringLiteral("UCASE"));
    // Dates are ISO text in the database, compared as strings.
    FrameFiltro1->DefinirFormatoData(QStringLiteral("yyyy-mm-dd"));
    // A date goes in year first, so text order is date order: '2024-01-31' sorts before
    // '2024-02-01', which day-first text would get wrong.
    FrameFiltro1->DefinirDelimitadorData(QStringLiteral("'"));
    FrameFiltro1->DefinirFormaDataHora(false);
    DefinirAbrirAoExibir(true);
    DefinirCampoFiltroInicial(QStringLiteral("nm_razao_social_estab_saude"));
    DefinirCampoOrdemInicial(QStringLiteral("nm_razao_social_estab_saude"));
}

TfrmLEstabSaude::~TfrmLEstabSaude()
{
    if (dmMunicipio) {
        dmMunicipio->cdsUF.close();
        dmMunicipio->cdsLkpMunicipios.close();
    }
}

void TfrmLEstabSaude::DeclararCampos()
{
    cdsLista.addField(oculto("id_estab_saude", FieldType::Integer));
    FieldDef cnpj = visivel("cd_cnpj_estab_saude", FieldType::String, "CNPJ");
    cnpj.size = 14;
    // The mask has 2+3+3+4 A positions and two 9 positions, matching the size of 14; the escaped
    // punctuation is not counted.
    cnpj.editMask = QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99;0;1");
    cdsLista.addField(cnpj);
    FieldDef razao = visivel("nm_razao_social_estab_saude", FieldType::String, "Razão Social");
    razao.size = 60;
    cdsLista.addField(razao);
    FieldDef municipio = visivel("nomemunicipio", FieldType::String, "Município");
    municipio.size = 40;
    cdsLista.addField(municipio);
    FieldDef uf = visivel("uf", FieldType::String, "UF");
    uf.size = 2;
    cdsLista.addField(uf);
    FieldDef cnes = visivel("cd_cnes", FieldType::String, "CNES");
    cnes.size = 7;
    cdsLista.addField(cnes);
    FieldDef vinculo = visivel("LkpTipoEstabSaude", FieldType::String, "Tipo de vínculo");
    vinculo.size = 20;
    vinculo.kind = FieldKind::Lookup;
    // Not a column of the SELECT: the text is found by matching cd_tipo_estab_saude, declared
    // hidden below, with codigo. Without that hidden field the lookup has no key.
    vinculo.lookup = {&dmEstabSaude->cdsTipoVinculo, QStringLiteral("cd_tipo_estab_saude"), QStringLiteral("codigo"),
                      QStringLiteral("descricao")};
    cdsLista.addField(vinculo);
    FieldDef inicio = visivel("dt_vinculo_oper", FieldType::DateTime, "Data de início do serviço");
    inicio.displayFormat = QStringLiteral("dd/mm/yyyy");
    cdsLista.addField(inicio);
    FieldDef contratacao = visivel("LkpContrato", FieldType::String, "Tipo de contratação");
    contratacao.size = 20;
    contratacao.kind = FieldKind::Lookup;
    contratacao.lookup = {&dmEstabSaude->cdsTipoContratacao, QStringLiteral("cd_tipo_contrato_estab_saude"),
                          QStringLiteral("codigo"), QStringLiteral("descricao")};
    cdsLista.addField(contratacao);
    FieldDef contrato = visivel("dt_contrato_oper", FieldType::DateTime, "Data do contrato");
    contrato.displayFormat = QStringLiteral("dd/mm/yyyy");
    cdsLista.addField(contrato);

    // Both tables have the municipality's code.
    FieldDef codigoMunicipio = oculto("codigomunicipio", FieldType::Integer);
    // Must stay equal to the table alias in the constructor's SELECT.
    codigoMunicipio.origin = QStringLiteral("EST");
    cdsLista.addField(codigoMunicipio);
    cdsLista.addField(oculto("cd_tipo_estab_saude", FieldType::Integer));
    FieldDef tipoContrato = oculto("cd_tipo_contrato_estab_saude", FieldType::String);
    tipoContrato.size = 1;
    cdsLista.addField(tipoContrato);
    FieldDef novo = oculto("lg_novo", FieldType::String);
    novo.size = 1;
    cdsLista.addField(novo);

    const struct
    {
        const char *campo;
        int largura;
    } larguras[] = {
        {"cd_cnpj_estab_saude", 110}, {"nm_razao_social_estab_saude", 200}, {"nomemunicipio", 150},
        {"uf", 40},                   {"cd_cnes", 50},                      {"LkpTipoEstabSaude", 111},
        {"dt_vinculo_oper", 164},     {"LkpContrato", 144},                 {"dt_contrato_oper", 124},
    };
    // Runs before CriarLista, so the grid must already exist once the base constructor is done.
    for (const auto &coluna : larguras)
        RxDBGridLista->setColumnPixelWidth(QString::fromLatin1(coluna.campo), coluna.largura);
}

void TfrmLEstabSaude::AbrirDetalhe(int modo)
{
    TfrmDEstabSaude detalhe(this);
    detalhe.DefinirDataSetLista(&cdsLista);
    detalhe.DefinirModo(modo);
    // One value for the single key name the detail window puts in ChaveCampo; null when there is
    // no current row to read.
    detalhe.ChaveValor = {cdsLista.isActive() && !cdsLista.isEmpty()
                              ? cdsLista.fieldByName(QStringLiteral("id_estab_saude")).value()
                              : QVariant()};
    detalhe.exec();
}
