/*
 * Edits one assistance-coverage clause by binding the memo to de_clau_cobe_assi; the base class
 * receives the plan's clause rows and supplies whatever goes beyond that one field.
 */
#include "UfrmDClaCobAssist.h"

#include "MemoBinder.h"
#include "UdmPlanoAntigo.h"
#include "ui_UfrmDClaCobAssist.h"

TfrmDClaCobAssist::TfrmDClaCobAssist(QWidget *parent)
    : TfrmDLinhaPlano(dmPlanoAntigo->cdsClaCobAssist, parent), ui(std::make_unique<Ui::frmDClaCobAssist>())
{
    setObjectName(QStringLiteral("frmDClaCobAssist"));
    ui->setupUi(pnlDetalhe);
    setWindowTitle(QStringLiteral("Cláusulas de Cobertura Assistencial"));
    new MemoBinder(ui->memClausula, dtsDetalhe, QStringLiteral("de_clau_cobe_assi"));
    resize(560, 300);
}

TfrmDClaCobAssist::~TfrmDClaCobAssist() = default;
