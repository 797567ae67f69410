/*
 * Offers the installed printers in a combo box and shows model and location of the one selected.
 * The constructor fills the list and preselects a printer, MostrarDetalhes follows each change of
 * selection, and Confirmar writes the choice into the caller's QPrinter. That printer is held by
 * reference, so it must outlive the dialog, and it stays untouched on cancel.
 */
#include "UfrmDlgEscolheImpressora.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>

TfrmDlgEscolheImpressora::TfrmDlgEscolheImpressora(QPrinter &impressora, QWidget *parent)
    : TfrmModDialogo(parent), m_impressora(impressora)
{
    setObjectName(QStringLiteral("frmDlgEscolheImpressora"));
    setWindowTitle(QStringLiteral("Escolher impressora"));

    cmbImpressora = new QComboBox(pnlFundo);
    cmbImpressora->setObjectName(QStringLiteral("cmbImpressora"));
    lblModelo = new QLabel(pnlFundo);
    lblModelo->setObjectName(QStringLiteral("lblModelo"));
    lblLocal = new QLabel(pnlFundo);
    lblLocal->setObjectName(QStringLiteral("lblLocal"));

    auto *formulario = new QFormLayout(pnlFundo);
    formulario->setContentsMargins(16, 16, 16, 16);
    formulario->setVerticalSpacing(10);
    auto *rotulo = new QLabel(QStringLiteral("&Impressora:"), pnlFundo);
    rotulo->setBuddy(cmbImpressora);
    formulario->addRow(rotulo, cmbImpressora);
    formulario->addRow(QStringLiteral("Modelo:"), lblModelo);
    formulario->addRow(QStringLiteral("Local:"), lblLocal);

    const QStringList nomes = QPrinterInfo::availablePrinterNames();
    cmbImpressora->addItems(nomes);
    if (nomes.isEmpty()) {
        cmbImpressora->setPlaceholderText(QStringLiteral("Nenhuma impressora instalada"));
        cmbImpressora->setEnabled(false);
    } else {
        const int atual = nomes.indexOf(impressora.printerName());
        // Falls back to the system's default printer when the current one is not installed. If
        // that is not listed either, the index is -1 and nothing is selected.
        cmbImpressora->setCurrentIndex(atual >= 0 ? atual : nomes.indexOf(QPrinterInfo::defaultPrinterName()));
    }
    connect(cmbImpressora, &QComboBox::currentIndexChanged, this, &TfrmDlgEscolheImpressora::MostrarDetalhes);
    // The signal is connected after the preselection, so the details of the first printer need
    // this explicit call.
    MostrarDetalhes();
    setMinimumSize(480, 190);
}

void TfrmDlgEscolheImpressora::MostrarDetalhes()
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(cmbImpressora->currentText());
    lblModelo->setText(info.makeAndModel());
    lblLocal->setText(info.location());
}

void TfrmDlgEscolheImpressora::Confirmar()
{
    // With no printer selected the dialog still closes as accepted, leaving the printer as it was.
    if (cmbImpressora->currentIndex() >= 0) {
        // Native format sends the output to the printer's driver instead of to a PDF file.
        m_impressora.setOutputFormat(QPrinter::NativeFormat);
        m_impressora.setPrinterName(cmbImpressora->currentText());
    }
    accept();
}
