/*
 * Shows a refused record's error message with four radio buttons and turns the checked one into a
 * ReconcileAction. The caller runs the dialog first and then asks AcaoEscolhida, which depends on
 * how the dialog was closed.
 */
#include "UfrmTratarErroClientDataSet.h"

#include "ui_UfrmTratarErroClientDataSet.h"

#include <QButtonGroup>
#include <QStyle>

TfrmTratarErroClientDataSet::TfrmTratarErroClientDataSet(const QString &mensagem, QWidget *parent)
    : TfrmModBase(parent), ui(std::make_unique<Ui::frmTratarErroClientDataSet>())
{
    ui->setupUi(this);
    ui->memErro->setPlainText(TextoErro(mensagem));
    ui->spbImprimeTela->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ui->spbImprimeTela->setIconSize(QSize(20, 20));

    m_opcoes = new QButtonGroup(this);
    // Each button's id is the enum value itself, which lets AcaoEscolhida cast the checked id
    // straight back.
    m_opcoes->addButton(ui->rbRetornar, int(ReconcileAction::Abort));
    m_opcoes->addButton(ui->rbAtualizar, int(ReconcileAction::Refresh));
    m_opcoes->addButton(ui->rbCombinar, int(ReconcileAction::Merge));
    m_opcoes->addButton(ui->rbCancelar, int(ReconcileAction::Cancel));

    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->spbImprimeTela, &QToolButton::clicked, this, &TfrmModBase::ImprimirJanela);
    ui->rbRetornar->setFocus();
}

TfrmTratarErroClientDataSet::~TfrmTratarErroClientDataSet() = default;

QString TfrmTratarErroClientDataSet::TextoErro(const QString &mensagem)
{
    // Only the comparison ignores case and outer spaces: " Key violation. " matches, but without
    // its full stop it would not. The text shown keeps the message untouched.
    const QString chave = mensagem.trimmed().toUpper();
    if (chave == QLatin1String("RECORD NOT FOUND OR CHANGED BY ANOTHER USER"))
        return QStringLiteral("Este registro não foi encontrado ou foi modificado por outro usuário  (") + mensagem
            + QLatin1Char(')');
    if (chave == QLatin1String("KEY VIOLATION."))
        return QStringLiteral("Este registro já foi cadastrado  (") + mensagem + QLatin1Char(')');
    return mensagem;
}

ReconcileAction TfrmTratarErroClientDataSet::AcaoEscolhida() const
{
    // A choice marked but not confirmed does not count.
    if (result() != QDialog::Accepted)
        return ReconcileAction::Abort;
    return ReconcileAction(m_opcoes->checkedId());
}
