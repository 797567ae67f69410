/*
 * Edits one exclusion clause by binding the memo to de_clau_exclusao; the rows go to the base
 * class, which supplies whatever goes beyond that one field.
 */
#include "UfrmDClaExclusao.h"

#include "MemoBinder.h"
#include "UdmPlanoAntigo.h"
#include "ui_UfrmDClaExclusao.h"

TfrmDClaExclusao::TfrmDClaExclusao(QWidget *parent)
    : TfrmDLinhaPlano(dmPlanoAntigo->cdsClaExclusao, parent), ui(std::make_unique<Ui::frmDClaExclusao>())
{
    setObjectName(QStringLiteral("frmDClaExclusao"));
    ui->setupUi(pnlDetalhe);
    setWindowTitle(QStringLiteral("Cláusulas de Exclusão"));
    new MemoBinder(ui->memClausula, dtsDetalhe, QStringLiteral("de_clau_exclusao"));
    resize(560, 300);
}

TfrmDClaExclusao::~TfrmDClaExclusao() = default;
