/*
 * Builds the list of old plans, with descriptions looked up by code instead of joined in SQL. The
 * constructor declares the columns, hands the query to the base list and then rewires the generic
 * report action to the plan report. Both that report and the detail window work from the
 * id_plano_antigo of the current record, which is why that field is declared though hidden.
 * DmConexao and dmLookup must exist before construction.
 */
#include "UfrmLPlanoAntigo.h"

#include "DataGrid.h"
#include "UDmConexao.h"
#include "UFrameFiltro.h"
#include "UdmLookup.h"
#include "TratamentoErros.h"
#include "UfrmDPlanoAntigo.h"
#include "UfrmDlgRelatorioPlanoAntigo.h"
#include "data/Field.h"

#include <QAction>
#include <QToolButton>

QPointer<TfrmLPlanoAntigo> frmLPlanoAntigo;

TfrmLPlanoAntigo::TfrmLPlanoAntigo(QWidget *parent) : TfrmModLista(parent), ADOQuery(DmConexao->ADOConnection)
{
    setObjectName(QStringLiteral("frmLPlanoAntigo"));
    setWindowTitle(QStringLiteral("Planos Antigos"));
    DeclararCampos();
    // PLN.* brings in the hidden columns as well, including the three codes on which the lookup
    // columns depend.
    ADOQuery.sql() = {QStringLiteral("SELECT"), QStringLiteral("  PLN.*"), QStringLiteral("FROM"),
                      QStringLiteral("  TB_PLANO_ANTIGO PLN"), QString()};
    CriarLista(&ADOQuery);
    FrameFiltro1->DefinirFuncaoMaiusculas(QStringLiteral("UCASE"));
    DefinirAbrirAoExibir(true);
    DefinirCampoFiltroInicial(QStringLiteral("nm_comercial_plano"));
    DefinirCampoOrdemInicial(QStringLiteral("cd_plano_oper"));

    // The plan report takes the place of the generic one.
    disconnect(actRelatorioGenerico, &QAction::triggered, this, nullptr);
    actRelatorioGenerico->setText(QStringLiteral("Relatório de Plano Antigo"));
    actRelatorioGenerico->setToolTip(QStringLiteral("relatório com todos os dados do plano selecionado"));
    // Buttons tied to this action are found through their default action and given the new tooltip
    // directly, so that hovering shows the plan report's text.
    for (QToolButton *botao : findChildren<QToolButton *>())
        if (botao->defaultAction() == actRelatorioGenerico)
            botao->setToolTip(actRelatorioGenerico->toolTip());
    // This must come after the disconnect, whose null slot drops every handler this window has on
    // the signal and would drop this one too. Without the disconnect, one click would start both
    // the generic report and the plan report.
    connect(actRelatorioGenerico, &QAction::triggered, this, [this] {
        // The record is tested at each click, not when connecting, because the list may be closed
        // or empty by then; in that case the click does nothing.
        ExecutarAcao([this] {
            if (cdsLista.isActive() && !cdsLista.isEmpty())
                TfrmDlgRelatorioPlanoAntigo::Executar(cdsLista.fieldByName(QStringLiteral("id_plano_antigo")).asInteger(),
                                                      this);
        });
    });
}

void TfrmLPlanoAntigo::DeclararCampos()
{
    cdsLista.addField({.name = QStringLiteral("id_plano_antigo"), .type = FieldType::Integer, .visible = false});
    cdsLista.addField({.name = QStringLiteral("cd_plano_oper"), .type = FieldType::String, .size = 20,
                       .displayLabel = QStringLiteral("Código")});
    cdsLista.addField({.name = QStringLiteral("nm_comercial_plano"), .type = FieldType::String, .size = 60,
                       .displayLabel = QStringLiteral("Nome do Plano")});
    // Each row describes one lookup column. The source datasets are held by reference and their
    // addresses go into the field definitions, so they must outlive this list.
    const struct
    {
        const char *nome, *rotulo, *chave, *resultado;
        ClientDataSet &origem;
        int largura;
    } descricoes[] = {
        {"LkpSegmentacao", "Segmentação", "id_tipo_segm", "de_tipo_segm", dmLookup->cdsSegmentacao, 151},
        {"LkpAbrangencia", "Abrangência", "id_tipo_abran", "de_tipo_abran", dmLookup->cdsAbrangencia, 125},
        {"LkpContratacao", "Contratação", "id_tipo_contr", "de_tipo_contr", dmLookup->cdsContratacao, 125},
    };
    for (const auto &d : descricoes) {
        // The code has the same name in the plan and in the source dataset, so one string serves
        // as both keys. A plan with id_tipo_segm 3 shows the de_tipo_segm of the cdsSegmentacao
        // row whose id_tipo_segm is 3.
        const QString chave = QString::fromLatin1(d.chave);
        cdsLista.addField({.name = QString::fromLatin1(d.nome),
                           .type = FieldType::String,
                           .size = 60,
                           .kind = FieldKind::Lookup,
                           .displayLabel = QString::fromUtf8(d.rotulo),
                           .lookup = {&d.origem, chave, chave, QString::fromLatin1(d.resultado)}});
        RxDBGridLista->setColumnPixelWidth(QString::fromLatin1(d.nome), d.largura);
    }
    // The other columns of the plan are read but not shown.
    for (const char *oculto : {"id_tipo_segm", "id_tipo_abran", "id_tipo_contr", "nr_reg_oper", "id_tipo_moda_financ",
                               "dt_inic_comerc", "dt_fim_comerc", "nr_beneficiarios", "nr_idade_media_benef",
                               "id_tipo_clau_reaj", "de_clau_reaj", "id_tipo_clau_reci", "de_clau_reci",
                               "id_tipo_clau_faix_etaria", "de_clau_faix_etaria", "lg_plano_reembolso", "lg_novo",
                               "lg_fm_coparticipacao", "lg_fm_franquia", "id_indice_reajuste"})
        cdsLista.addField({.name = QString::fromLatin1(oculto), .visible = false});
    RxDBGridLista->setColumnPixelWidth(QStringLiteral("cd_plano_oper"), 70);
    RxDBGridLista->setColumnPixelWidth(QStringLiteral("nm_comercial_plano"), 200);
}

void TfrmLPlanoAntigo::AbrirDetalhe(int modo)
{
    TfrmDPlanoAntigo detalhe(this);
    detalhe.DefinirDataSetLista(&cdsLista);
    detalhe.DefinirModo(modo);
    // With the list closed or empty there is no record to read, so the key is an invalid QVariant
    // instead of a field value.
    detalhe.ChaveValor = {cdsLista.isActive() && !cdsLista.isEmpty()
                              ? cdsLista.fieldByName(QStringLiteral("id_plano_antigo")).value()
                              : QVariant()};
    detalhe.exec();
}
