#include "ModMenuPrincipal.h"

#include "interaction/MyMessageDlg.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QVBoxLayout>

TfrmModMenuPrincipal::TfrmModMenuPrincipal(QWidget *parent) : TfrmModBase(parent)
{
    setObjectName(QStringLiteral("frmMenuPrincipal"));
    setWindowTitle(QStringLiteral("DUNO"));
    setWindowFlags(Qt::Window);
    resize(1024, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    layout->addWidget(mdiArea);
}

void TfrmModMenuPrincipal::closeEvent(QCloseEvent *event)
{
    if (MyMessageDlg(QStringLiteral("Você realmente quer encerrar o sistema?"), MsgDlgType::Confirmation,
                     MsgDlgBtn::Yes | MsgDlgBtn::No)
        != ModalResult::Yes) {
        event->ignore();
        return;
    }
    mdiArea->closeAllSubWindows();
    event->accept();
}
