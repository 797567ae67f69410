/*
 * Builds the splash window, with emblem, names, version and progress bar stacked from top to
 * bottom, and lets it close itself. The window does not move its own bar: the start-up code sets
 * the value through the public ProgressBar1. A timer looks at that value at a fixed interval,
 * which works only while events are being processed.
 */
#include "FrmApresentacao.h"

#include "UVersaoAplicacao.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The maker's emblem, drawn rather than shipped as a picture.
QPixmap logotipo()
{
    // A new pixmap has undefined content, so it is made transparent before drawing. The circle of
    // 88 pixels at offset 4 leaves a margin of 4 on each side.
    QPixmap imagem(96, 96);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 32, 96));
    p.setPen(Qt::NoPen);
    p.drawEllipse(4, 4, 88, 88);
    p.setPen(Qt::white);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(56);
    fonte.setBold(true);
    p.setFont(fonte);
    p.drawText(imagem.rect(), Qt::AlignCenter, QStringLiteral("D"));
    return imagem;
}

// Sizes are in pixels, like the fixed size of the window, so the text does not grow with the
// screen's resolution setting.
QLabel *rotulo(QWidget *pai, const QString &texto, int pixels, bool negrito)
{
    auto *label = new QLabel(texto, pai);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    label->setFont(fonte);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TFrmSplach::TFrmSplach(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmSplach"));
    // Closing deletes the window, so it must be created with new, and whoever keeps a pointer to
    // it needs one that notices the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);
    setFixedSize(420, 300);

    auto *layout = new QVBoxLayout(this);
    auto *logo = new QLabel(this);
    logo->setPixmap(logotipo());
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    layout->addWidget(rotulo(this, QStringLiteral("DUNO"), 56, true));
    layout->addWidget(rotulo(this, QStringLiteral("Dunoval"), 18, false));
    RxLblSistemaVersao = rotulo(this, QStringLiteral("versão: ") + VersaoAplicacao(), 12, false);
    RxLblSistemaVersao->setObjectName(QStringLiteral("RxLblSistemaVersao"));
    layout->addWidget(RxLblSistemaVersao);
    layout->addStretch(1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);

    // On an available area of 1920 x 1040 at the origin, the centres (959, 519) and (209, 149) put
    // the corner at (750, 370).
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setInterval(IntervaloVerificacaoMs);
    connect(Timer1, &QTimer::timeout, this, &TFrmSplach::VerificarProgresso);
    Timer1->start();
}

void TFrmSplach::VerificarProgresso()
{
    // With a check every 3000 ms, a full bar can stay in view for up to about three seconds. The
    // timer stops first so that it cannot fire again before the window is deleted.
    if (ProgressBar1->value() == 100) {
        Timer1->stop();
        close();
    }
}
