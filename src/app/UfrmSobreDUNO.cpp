/*
 * Builds the whole dialog in its constructor. The texts are read once, from the version function,
 * the installation settings and the shared DmConexao, so an open window does not follow later
 * changes. Widgets are created first, then placed in nested layouts, and the size is fixed last
 * because it is computed from the finished content.
 */
#include "UfrmSobreDUNO.h"

#include "Icones.h"
#include "UDmConexao.h"
#include "UVersaoAplicacao.h"
#include "interaction/Presenter.h"
#include "settings/InstallationSettings.h"

#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The label belongs to pai, which deletes it. font() returns a copy, so the changes take effect
// only through setFont.
QLabel *rotulo(QWidget *pai, const char *nome, const QString &texto, int pixels, bool negrito)
{
    auto *label = new QLabel(texto, pai);
    label->setObjectName(QLatin1String(nome));
    QFont fonte = label->font();
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    label->setFont(fonte);
    return label;
}

} // namespace

TfrmSobreDUNO::TfrmSobreDUNO(QWidget *parent) : TfrmModBase(parent)
{
    setObjectName(QStringLiteral("frmSobreDUNO"));
    setWindowTitle(QStringLiteral("sobre o sistema..."));
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);

    imgLogotipo = new QLabel(this);
    imgLogotipo->setObjectName(QStringLiteral("imgLogotipo"));
    // Rendered for the screen's pixel ratio: at ratio 2 the pixmap holds 192 by 192 pixels yet
    // still occupies 96 by 96 in the layout.
    imgLogotipo->setPixmap(QIcon(QStringLiteral(":/relatorios/logotipo.svg")).pixmap(QSize(96, 96), devicePixelRatioF()));
    imgLogotipo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblSigla = rotulo(this, "lblSigla", QStringLiteral("DUNO"), 44, true);
    lblSigla->setStyleSheet(QStringLiteral("color: #1f4e8c"));
    lblNome = rotulo(this, "lblNome", QStringLiteral("Dunoval"), 18, false);
    RxLblSistemaVersao = rotulo(this, "RxLblSistemaVersao", QStringLiteral("versão: ") + VersaoAplicacao(), 12, false);

    const QString sitio = InstallationSettings::sitioFabricante();
    lblSitioFabricante = rotulo(this, "lblSitioFabricante", QString(), 12, false);
    // Escaped because the address goes into both an attribute and the text of the markup. One arg
    // call fills both places, so a sequence such as %20 in the address is not taken for a place
    // marker.
    lblSitioFabricante->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(sitio.toHtmlEscaped(), sitio.toHtmlEscaped()));
    lblSitioFabricante->setTextFormat(Qt::RichText);
    lblSitioFabricante->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblSitioFabricante->setCursor(Qt::PointingHandCursor);
    // Opened by the desktop's default handler, whatever the link holds.
    connect(lblSitioFabricante, &QLabel::linkActivated, this, [sitio] { presenter().openDocument(sitio); });

    QString arquivos;
    // Without a connection object the text stays empty and the label is hidden below.
    if (DmConexao) {
        arquivos = QStringLiteral("base de dados: ")
                   + (DmConexao->UsaServidor() ? DmConexao->DescricaoBanco()
                                               : QDir::toNativeSeparators(DmConexao->CaminhoBanco()));
        // A per-user file database yields two lines, the data file and the settings file; a server
        // yields one, whatever PorUsuario answers.
        if (DmConexao->PorUsuario() && !DmConexao->UsaServidor())
            arquivos += QStringLiteral("\nconfiguração: ") + QDir::toNativeSeparators(DmConexao->CaminhoIni());
    }
    lblArquivos = rotulo(this, "lblArquivos", arquivos, 11, false);
    lblArquivos->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A hidden label takes no room in the layout, so it does not widen the size computed at the
    // end.
    lblArquivos->setVisible(!arquivos.isEmpty());

    btnConfirmar = new QPushButton(QStringLiteral("OK"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // Enter presses this button, which closes the dialog as accepted.
    btnConfirmar->setDefault(true);
    btnConfirmar->setIcon(Icones::icone(QStringLiteral("confirmar")));
    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);

    auto *textos = new QVBoxLayout;
    textos->addWidget(lblSigla);
    textos->addWidget(lblNome);
    textos->addSpacing(8);
    textos->addWidget(RxLblSistemaVersao);
    textos->addWidget(lblSitioFabricante);
    textos->addStretch(1);

    auto *topo = new QHBoxLayout;
    topo->setSpacing(20);
    topo->addWidget(imgLogotipo);
    topo->addLayout(textos, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->addLayout(topo, 1);
    layout->addSpacing(6);
    layout->addWidget(lblArquivos);
    layout->addLayout(botoes);
    // As wide as the paths shown need, never narrower than the window was drawn.
    const QSize tamanho = sizeHint();
    // Each dimension has its own minimum: a hint of 520 by 200 gives 520 by 220.
    setFixedSize(std::max(380, tamanho.width()), std::max(220, tamanho.height()));
}
