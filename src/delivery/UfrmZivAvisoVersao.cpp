/*
 * Builds a fixed-size notice about a newer version, with a link to the download and, when the old
 * version may no longer run, a red warning that the program will be closed. The dialog only
 * informs: OK accepts it, and ending the program is left to whoever called exec(). The link's
 * label does not open anything by itself; its signal leads to AbrirLink, which opens the address
 * kept in m_link.
 */
#include "UfrmZivAvisoVersao.h"

#include "interaction/Presenter.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmZivAvisoVersao::TfrmZivAvisoVersao(const QString &sigla, const QString &versao, const QString &linkDownload,
                                       bool permiteVersaoAntiga, QWidget *parent)
    : QDialog(parent), m_link(linkDownload)
{
    setObjectName(QStringLiteral("frmZivAvisoVersao"));
    setWindowTitle(QStringLiteral("Atualização da versão do sistema"));

    auto *coluna = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("  Atualização do sistema ") + sigla, this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    // A label does not paint its background by default; without this the dark Window colour set
    // below would not show and the white text would be hard to read.
    lblTitulo->setAutoFillBackground(true);
    QPalette barra = lblTitulo->palette();
    barra.setColor(QPalette::Window, QColor(0, 32, 96));
    barra.setColor(QPalette::WindowText, Qt::white);
    lblTitulo->setPalette(barra);
    QFont negrito = lblTitulo->font();
    negrito.setBold(true);
    lblTitulo->setFont(negrito);
    lblTitulo->setMinimumHeight(28);

    lblMensagem = new QLabel(QStringLiteral("Caro usuário, sua versão do sistema ") + sigla
                                 + QStringLiteral(" esta desatualizada.\nA nova versão ") + versao
                                 + QStringLiteral(" já esta disponivel no site da ZIV no endereço: "),
                             this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));

    lblLink = new QLabel(this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    // Escaping keeps a quote or an ampersand in the address from breaking the markup. Both values
    // go into one arg call, which replaces in a single pass, so a sequence such as %20 in the
    // address is not taken for a place marker.
    lblLink->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(linkDownload.toHtmlEscaped(), linkDownload.toHtmlEscaped()));
    lblLink->setTextFormat(Qt::RichText);
    lblLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblLink->setCursor(Qt::PointingHandCursor);
    connect(lblLink, &QLabel::linkActivated, this, &TfrmZivAvisoVersao::AbrirLink);

    lblFinalizacao = new QLabel(QStringLiteral("A versão atual da sua aplicação não deve mais ser utilizada, por isso, a mesma "
                                               "\nserá finalizada. Por favor, atualize a versão do seu aplicativo."),
                                this);
    lblFinalizacao->setObjectName(QStringLiteral("lblFinalizacao"));
    QPalette vermelho = lblFinalizacao->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    lblFinalizacao->setPalette(vermelho);
    lblFinalizacao->setFont(negrito);
    // A hidden widget takes no room in the layout, so this must be settled before the size is
    // fixed below.
    lblFinalizacao->setVisible(!permiteVersaoAntiga);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    coluna->addWidget(lblTitulo);
    coluna->addWidget(lblMensagem);
    coluna->addWidget(lblLink);
    coluna->addWidget(lblFinalizacao);
    coluna->addWidget(btnOk, 0, Qt::AlignHCenter);

    adjustSize();
    // The size is fixed only once all widgets are in the layout, and the centring below relies on
    // it. With a free area of 1920 by 1040 and a dialog of 400 by 200, the top left corner is (959
    // - 199, 519 - 99), that is (760, 420).
    setFixedSize(sizeHint());
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmZivAvisoVersao::AbrirLink()
{
    const BusyCursor ampulheta;
    presenter().openDocument(m_link);
}
