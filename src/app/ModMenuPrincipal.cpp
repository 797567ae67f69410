#include "ModMenuPrincipal.h"

#include "interaction/MyMessageDlg.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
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

bool TfrmModMenuPrincipal::ProcurarJanela(const QString &nome) const
{
    const QList<QMdiSubWindow *> janelas = mdiArea->subWindowList();
    for (auto janela = janelas.crbegin(); janela != janelas.crend(); ++janela)
        if ((*janela)->widget() && (*janela)->widget()->objectName() == nome)
            return true;
    return false;
}

void TfrmModMenuPrincipal::MostrarJanela(QWidget *janela, const QIcon &icone)
{
    QMdiSubWindow *moldura = nullptr;
    for (QMdiSubWindow *aberta : mdiArea->subWindowList())
        if (aberta->widget() == janela)
            moldura = aberta;
    if (!moldura) {
        moldura = mdiArea->addSubWindow(janela);
        // A window that closes itself takes its frame with it.
        connect(janela, &QObject::destroyed, moldura, &QObject::deleteLater);
    }
    moldura->setWindowIcon(icone.isNull() ? windowIcon() : icone);
    janela->show();
    moldura->showNormal();
    mdiArea->setActiveSubWindow(moldura);
    moldura->raise();
    mdiArea->cascadeSubWindows();
}
