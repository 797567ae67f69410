/*
 * Builds a message box of fixed size from a text, a kind and a set of button flags, and keeps the
 * answer for the caller to read with resultado(). The constructor counts the requested buttons to
 * get the width and the lines of text to get the height, then places the widgets by hand inside
 * those numbers. CriarBotoes walks the kBotoes table, which decides each button's order, caption,
 * icon and result. A click stores its result and closes the box; Escape goes through reject(),
 * which uses the answer CriarBotoes picked for it or keeps the box open.
 */
#include "UMyMessageDlg.h"

#include "ImpressaoTela.h"
#include "interaction/MyMessageDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

namespace {

struct BotaoInfo
{
    MsgDlgBtn botao;
    // UTF-8, since "&Não" has a letter outside ASCII; the & marks the shortcut letter.
    const char *legenda;
    // Not unique: YesToAll answers All and NoToAll answers No, so the caller cannot tell them from
    // All and No. None marks a button that does not answer the box.
    ModalResult resultado;
    QStyle::StandardPixmap glifo;
};

// In the order they are laid out, left to right.
const BotaoInfo kBotoes[] = {
    {MsgDlgBtn::Yes, "&Sim", ModalResult::Yes, QStyle::SP_DialogApplyButton},
    {MsgDlgBtn::No, "&Não", ModalResult::No, QStyle::SP_DialogNoButton},
    {MsgDlgBtn::Ok, "&Ok", ModalResult::Ok, QStyle::SP_DialogApplyButton},
    {MsgDlgBtn::Cancel, "&Cancelar", ModalResult::Cancel, QStyle::SP_DialogCancelButton},
    {MsgDlgBtn::Abort, "&Abortar", ModalResult::Abort, QStyle::SP_DialogCancelButton},
    {MsgDlgBtn::Retry, "&Refazer", ModalResult::Retry, QStyle::SP_BrowserReload},
    {MsgDlgBtn::Ignore, "&Ignorar", ModalResult::Ignore, QStyle::SP_DialogResetButton},
    {MsgDlgBtn::All, "&Todos", ModalResult::All, QStyle::SP_DialogApplyButton},
    {MsgDlgBtn::NoToAll, "&Não", ModalResult::No, QStyle::SP_DialogDiscardButton},
    {MsgDlgBtn::YesToAll, "&Todos", ModalResult::All, QStyle::SP_DialogApplyButton},
    {MsgDlgBtn::Help, "&Ajuda", ModalResult::None, QStyle::SP_DialogHelpButton},
};

QStyle::StandardPixmap iconeDoTipo(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MsgDlgType::Error:
        return QStyle::SP_MessageBoxCritical;
    case MsgDlgType::Information:
        return QStyle::SP_MessageBoxInformation;
    case MsgDlgType::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case MsgDlgType::Custom:
        break;
    }
    // Custom ends here, having no message icon of its own.
    return QStyle::SP_DesktopIcon;
}

// The order of the replacements matters. Pairs shrink to \n first, so that the lone \r step cannot
// turn one break into two; "a\r\nb\rc" becomes three lines with exactly two \r\n between them.
QString normalizarQuebras(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace

// Each button takes a step of 85, and the 10 pixel gap after the last one is dropped: 3 buttons
// need 85 * 3 - 10 = 245. None or one gives the width of a single button, 75.
int TfrmMyMessageDlg::LarguraGrupo(int quantidadeBotoes)
{
    return quantidadeBotoes <= 1 ? LarguraBotao : PassoBotao * quantidadeBotoes - 10;
}

// The limits are exclusive: 3 buttons (245) give 400, 4 (330) give 500, 5 (415) give 600, and 6
// make exactly 500, which already falls through to 790.
int TfrmMyMessageDlg::LarguraJanela(int larguraGrupo)
{
    if (larguraGrupo < 300)
        return 400;
    if (larguraGrupo < 400)
        return 500;
    if (larguraGrupo < 500)
        return 600;
    return 790;
}

TfrmMyMessageDlg::TfrmMyMessageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                                   const QString &title, const QImage &picture, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmMyMessageDlg"));
    setAutoFillBackground(true);

    int quantidade = 0;
    for (const BotaoInfo &info : kBotoes)
        quantidade += buttons.testFlag(info.botao) ? 1 : 0;
    const int largura = LarguraJanela(LarguraGrupo(quantidade));

    const QString texto = normalizarQuebras(message);
    // Counts the breaks plus one, so an empty message is one line. This relies on
    // normalizarQuebras having made every break \r\n.
    const int linhas = static_cast<int>(texto.count(QLatin1String("\r\n"))) + 1;
    // The first 8 lines fit the base height. 10 lines give 200 + 2 * 17 = 234; 26 lines give 506,
    // which is cut to 500 and turns the scroll bar on.
    int altura = AlturaBase + std::max(0, linhas - LinhasSemCrescer) * AlturaLinha;
    // Must be taken before the next line cuts the height, or it would always be false.
    const bool rolagem = altura > AlturaMaxima;
    altura = std::min(altura, AlturaMaxima);
    setFixedSize(largura, altura);

    imgIcone = new QLabel(this);
    imgIcone->setObjectName(QStringLiteral("imgIcone"));
    imgIcone->setGeometry(16, 16, 48, 48);
    if (!picture.isNull())
        imgIcone->setPixmap(QPixmap::fromImage(picture).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgIcone->setPixmap(style()->standardIcon(iconeDoTipo(type)).pixmap(48, 48));

    memMensagem = new QTextEdit(this);
    memMensagem->setObjectName(QStringLiteral("memMensagem"));
    memMensagem->setReadOnly(true);
    memMensagem->setFrameShape(QFrame::NoFrame);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(13);
    fonte.setBold(true);
    memMensagem->setFont(fonte);
    memMensagem->setPlainText(texto);
    memMensagem->setVerticalScrollBarPolicy(rolagem ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    QPalette cores = memMensagem->palette();
    cores.setColor(QPalette::Text, type == MsgDlgType::Error ? Qt::red : Qt::black);
    memMensagem->setPalette(cores);
    // 88 is the left offset of 76 plus a right margin of 12; 24 is 12 above and 12 below. The
    // smallest box, 400 by 200, leaves 312 by 141 for the text.
    memMensagem->setGeometry(76, 12, largura - 88, altura - AlturaBarra - 24);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setGeometry(0, altura - AlturaBarra, largura, AlturaBarra);
    pnlBottom->setAutoFillBackground(true);
    QPalette barra = pnlBottom->palette();
    barra.setColor(QPalette::Window, QColor(0, 32, 96));
    pnlBottom->setPalette(barra);

    spbImprimeTela = new QToolButton(pnlBottom);
    spbImprimeTela->setObjectName(QStringLiteral("spbImprimeTela"));
    spbImprimeTela->setToolTip(QStringLiteral("Imprime a tela"));
    spbImprimeTela->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    spbImprimeTela->setGeometry(4, 4, AlturaBotao, AlturaBotao);
    spbImprimeTela->setCursor(Qt::PointingHandCursor);
    spbImprimeTela->setFocusPolicy(Qt::NoFocus);
    spbImprimeTela->setVisible(type != MsgDlgType::Confirmation);
    connect(spbImprimeTela, &QToolButton::clicked, this, &TfrmMyMessageDlg::ImprimirTela);

    CriarBotoes(buttons);

    setWindowTitle(title.isEmpty() ? TituloDoTipo(type) : title);
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    // The first button in table order gets the focus, so Enter presses Sim when Yes and No are
    // offered.
    if (!botoes.isEmpty())
        botoes.first()->setFocus();
}

void TfrmMyMessageDlg::CriarBotoes(MsgDlgButtons buttons)
{
    // Centres the group in the window: 3 buttons in 400 pixels start at (400 - 245) / 2 = 77.5,
    // rounded to 78, and the next ones at 163 and 248.
    int x = qRound((width() - LarguraGrupo(static_cast<int>(std::count_if(
                                  std::begin(kBotoes), std::end(kBotoes),
                                  [&](const BotaoInfo &i) { return buttons.testFlag(i.botao); }))))
                   / 2.0);
    QFont negrito = font();
    negrito.setBold(true);
    ModalResult ultimoResultado = ModalResult::None;
    for (const BotaoInfo &info : kBotoes) {
        if (!buttons.testFlag(info.botao))
            continue;
        auto *botao = new QPushButton(style()->standardIcon(info.glifo), QString::fromUtf8(info.legenda), pnlBottom);
        botao->setGeometry(x, 4, LarguraBotao, AlturaBotao);
        botao->setFont(negrito);
        botao->setCursor(Qt::PointingHandCursor);
        // Enter presses whichever button has the focus.
        botao->setAutoDefault(true);
        const ModalResult resultado = info.resultado;
        ultimoResultado = resultado;
        // A button without a result, such as Ajuda, gets no handler, so clicking it leaves the box
        // open.
        if (resultado != ModalResult::None) {
            connect(botao, &QPushButton::clicked, this, [this, resultado] {
                m_resultado = resultado;
                accept();
            });
        }
        botoes << botao;
        x += PassoBotao;
    }
    // With several buttons and no Cancel, such as Yes and No, the Escape answer stays None. With
    // one button, ultimoResultado is that button's own result.
    if (buttons.testFlag(MsgDlgBtn::Cancel))
        m_resultadoEscape = ModalResult::Cancel;
    else if (botoes.size() == 1)
        m_resultadoEscape = ultimoResultado;
}

// QDialog calls this for Escape and for a close request. Returning without the base call keeps the
// box open, which forces a choice when no Escape answer exists.
void TfrmMyMessageDlg::reject()
{
    if (m_resultadoEscape == ModalResult::None)
        return;
    m_resultado = m_resultadoEscape;
    QDialog::reject();
}

void TfrmMyMessageDlg::ImprimirTela()
{
    if (!ImpressaoTela::ImprimirTelaInteira())
        presenter().errorBox(QStringLiteral("Indisponível para impressão"));
}
