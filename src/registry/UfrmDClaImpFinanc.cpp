/*
 * Edits one clause with financial impact, whose type decides whether its text may be written.
 * LinhaPreparada keeps the type the row holds at that moment, and EscolherTipo writes each choice
 * into the row, passes the text, the new type and the kept one to ConfirmarTipoClausula and locks
 * or frees the memo by its answer.
 */
#include "UfrmDClaImpFinanc.h"

#include "LookupComboBinder.h"
#include "MemoBinder.h"
#include "TratamentoErros.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "data/Field.h"
#include "ui_UfrmDClaImpFinanc.h"

#include <QComboBox>

TfrmDClaImpFinanc::TfrmDClaImpFinanc(QWidget *parent)
    : TfrmDLinhaPlano(dmPlanoAntigo->cdsClaImpFinanc, parent), ui(std::make_unique<Ui::frmDClaImpFinanc>())
{
    setObjectName(QStringLiteral("frmDClaImpFinanc"));
    ui->setupUi(pnlDetalhe);
    setWindowTitle(QStringLiteral("Cláusulas de impacto financeiro"));
    m_clausula = new MemoBinder(ui->memClausula, dtsDetalhe, QStringLiteral("de_clau_financ"));
    new LookupComboBinder(ui->cmbTipo, dtsDetalhe, QStringLiteral("id_tipo_clau_impa_financ"),
                          &dmLookup->cdsClausulaImpacF, QStringLiteral("id_tipo_clau_impa_financ"),
                          QStringLiteral("de_tipo_clau_impa_financ"));
    connect(ui->cmbTipo, &QComboBox::activated, this, [this] { ExecutarAcao([this] { EscolherTipo(); }); });
    resize(560, 320);
}

TfrmDClaImpFinanc::~TfrmDClaImpFinanc() = default;

void TfrmDClaImpFinanc::LinhaPreparada()
{
    m_tipoSalvo = Linhas().fieldByName(QStringLiteral("id_tipo_clau_impa_financ")).value();
}

void TfrmDClaImpFinanc::EscolherTipo()
{
    Field &tipo = Linhas().fieldByName(QStringLiteral("id_tipo_clau_impa_financ"));
    // A row already in Edit or Insert stays in that state; only a browsed one is opened before the
    // type is set.
    if (Linhas().state() == DataSetState::Browse)
        Linhas().edit();
    tipo.setValue(ui->cmbTipo->currentData());
    const TranscricaoClausula transcricao =
        ConfirmarTipoClausula(Linhas().fieldByName(QStringLiteral("de_clau_financ")), tipo, m_tipoSalvo, QString());
    // Manter leaves the lock as it stands; of the other answers Bloquear locks the memo and the
    // rest unlock it.
    if (transcricao != TranscricaoClausula::Manter)
        m_clausula->setLocked(transcricao == TranscricaoClausula::Bloquear);
}
