/*
 * Builds the strip where the user picks the destination and sends a report there. A derived dialog
 * puts its controls in pnlOpcoes and calls EmitirRelatorio(), which reads the choice at that
 * moment.
 */
#include "ModDlgRelatorio.h"

#include "ImpressaoRelatorio.h"
#include "interaction/Presenter.h"
#include "report/Report.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmModDlgRelatorio::TfrmModDlgRelatorio(QWidget *parent) : TfrmModDialogo(parent)
{
    auto *fundo = new QVBoxLayout(pnlFundo);
    pnlOpcoes = new QWidget(pnlFundo);
    pnlOpcoes->setObjectName(QStringLiteral("pnlOpcoes"));
    // The stretch of 1 gives the options the spare height, so the strip stays at its own size
    // below them.
    fundo->addWidget(pnlOpcoes, 1);

    grpDestino = new QGroupBox(QStringLiteral(" Destino do relatório"), pnlFundo);
    grpDestino->setObjectName(QStringLiteral("grpDestino"));
    rbVideo = new QRadioButton(QStringLiteral("vídeo"), grpDestino);
    rbVideo->setObjectName(QStringLiteral("rbVideo"));
    rbVideo->setToolTip(QStringLiteral("Faz um preview do relatório em tela"));
    // The two buttons share a parent, which makes them exclusive; with one ticked from the start,
    // testing rbVideo is enough later.
    rbVideo->setChecked(true);
    rbImpressora = new QRadioButton(QStringLiteral("impressora"), grpDestino);
    rbImpressora->setObjectName(QStringLiteral("rbImpressora"));
    rbImpressora->setToolTip(QStringLiteral("Envia o relatório diretamente para impressora"));
    auto *destino = new QHBoxLayout(grpDestino);
    destino->addWidget(rbVideo);
    destino->addWidget(rbImpressora);
    destino->addStretch(1);
    fundo->addWidget(grpDestino);
}

void TfrmModDlgRelatorio::EmitirRelatorio(Report &relatorio)
{
    if (rbVideo->isChecked()) {
        relatorio.preview();
        return;
    }
    // Declared outside the block so that the pages outlive the busy cursor, which lasts only while
    // they are prepared.
    std::shared_ptr<PreparedReport> paginas;
    {
        BusyCursor ampulheta;
        paginas = relatorio.prepare();
    }
    QPrinter impressora(QPrinter::HighResolution);
    ImpressaoRelatorio::Imprimir(*paginas, impressora, 1);
}
