/*
 * Checks the program's message box, first built directly and then through the presenter that shows
 * it modally. The direct tests read the widgets and geometry of TfrmMyMessageDlg, click its
 * buttons or send keys, and compare resultado() and the window's visibility. The presenter tests
 * queue a whenModal handler before the blocking call, because nothing after that call runs until
 * the box is answered. The dialog's own errors go to the global TestPresenter, which keeps state
 * between tests and so is reset before use.
 */
#include "ImpressaoTela.h"
#include "ModalDriver.h"
#include "TestPresenter.h"
#include "UMyMessageDlg.h"
#include "WidgetPresenter.h"

#include "ControlRegistry.h"
#include "data/ClientDataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Returns the captions in the order of botoes, mnemonic ampersands included, since text() does not
// strip them; expected lists must spell them the same way.
QStringList legendas(const TfrmMyMessageDlg &d)
{
    QStringList out;
    for (const QPushButton *b : d.botoes)
        out << b->text();
    return out;
}

// There is no break after the last line, so n lines hold n - 1 line breaks: linhas(20) has 19.
QString linhas(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("linha %1").arg(i);
    return l.join('\n');
}

} // namespace

// A group of n buttons is 75n + 10(n - 1) pixels wide: two take 160, four 330, six 500. The dialog
// widens in steps as the group grows.
TEST(MyMessageDlg, WidthFollowsTheButtonGroup)
{
    struct Caso
    {
        MsgDlgButtons botoes;
        int grupo;
        int largura;
    };
    const Caso casos[] = {
        {MsgDlgBtn::Ok, 75, 400},
        {MsgDlgBtn::Yes | MsgDlgBtn::No, 160, 400},
        {MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::Cancel | MsgDlgBtn::Help, 330, 500},
        {MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::Ok | MsgDlgBtn::Cancel | MsgDlgBtn::Abort, 415, 600},
        {MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::Ok | MsgDlgBtn::Cancel | MsgDlgBtn::Abort | MsgDlgBtn::Retry, 500, 790},
        {{}, 75, 400},
    };
    for (const Caso &c : casos) {
        TfrmMyMessageDlg d(QStringLiteral("x"), MsgDlgType::Information, c.botoes, {}, {});
        EXPECT_EQ(d.width(), c.largura);
        // A dialog without buttons still has a width to check, but first() and last() must not be
        // called on an empty list.
        if (d.botoes.isEmpty())
            continue;
        const int esquerda = d.botoes.first()->x();
        // The group is centred: in a panel 400 wide, two buttons start at (400 - 160) / 2 = 120.
        EXPECT_EQ(esquerda, qRound((d.pnlBottom->width() - c.grupo) / 2.0));
        // QRect::right() is one less than the true edge, hence the + 1. With two buttons the last
        // starts 85 after the first and ends at 85 + 75 = 160.
        EXPECT_EQ(d.botoes.last()->geometry().right() + 1 - esquerda, c.grupo);
        for (const QPushButton *b : d.botoes) {
            EXPECT_EQ(b->size(), QSize(75, 27));
            EXPECT_EQ(b->y(), 4);
            EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
        }
    }
}

TEST(MyMessageDlg, HeightGrowsBeyondEightLinesUpToFiveHundred)
{
    TfrmMyMessageDlg oito(linhas(8), MsgDlgType::Warning, MsgDlgBtn::Ok, {}, {});
    TfrmMyMessageDlg vinte(linhas(20), MsgDlgType::Warning, MsgDlgBtn::Ok, {}, {});
    TfrmMyMessageDlg muitas(linhas(80), MsgDlgType::Warning, MsgDlgBtn::Ok, {}, {});
    // Twelve lines more than eight add 17 pixels each, 204 in all. At that rate eighty lines would
    // add 1224, so the limit of 500 applies and the scroll bar becomes permanent.
    EXPECT_EQ(vinte.height() - oito.height(), 204);
    EXPECT_EQ(muitas.height(), 500);
    EXPECT_EQ(muitas.memMensagem->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_NE(oito.memMensagem->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(vinte.memMensagem->toPlainText().count('\n'), 19);
}

TEST(MyMessageDlg, TitleColourAndPrintScreenButtonByKind)
{
    struct Caso
    {
        MsgDlgType tipo;
        QString titulo;
        QColor cor;
        bool imprimeTela;
    };
    const Caso casos[] = {
        {MsgDlgType::Warning, "CUIDADO", Qt::black, true},
        {MsgDlgType::Error, "E R R O", Qt::red, true},
        {MsgDlgType::Information, "Informação", Qt::black, true},
        {MsgDlgType::Confirmation, "Confirme", Qt::black, false},
        {MsgDlgType::Custom, "", Qt::black, true},
    };
    for (const Caso &c : casos) {
        TfrmMyMessageDlg d(QStringLiteral("texto"), c.tipo, MsgDlgBtn::Ok, {}, {});
        EXPECT_EQ(d.windowTitle(), c.titulo);
        EXPECT_EQ(d.memMensagem->palette().color(QPalette::Text), c.cor);
        // The dialog is not shown here, so isVisible() would be false for each kind; isVisibleTo()
        // tells whether the button would appear along with its dialog.
        EXPECT_EQ(d.spbImprimeTela->isVisibleTo(&d), c.imprimeTela);
        EXPECT_EQ(d.spbImprimeTela->toolTip(), QStringLiteral("Imprime a tela"));
        EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));

        // A title given by the caller replaces the one chosen by kind.
        TfrmMyMessageDlg comTitulo(QStringLiteral("texto"), c.tipo, MsgDlgBtn::Ok, QStringLiteral("Atenção"), {});
        EXPECT_EQ(comTitulo.windowTitle(), QStringLiteral("Atenção"));
    }
}

TEST(MyMessageDlg, CaptionsInLayoutOrderAndTheirResults)
{
    const MsgDlgButtons todos = MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::Ok | MsgDlgBtn::Cancel | MsgDlgBtn::Abort
                                | MsgDlgBtn::Retry | MsgDlgBtn::Ignore | MsgDlgBtn::All | MsgDlgBtn::NoToAll
                                | MsgDlgBtn::YesToAll | MsgDlgBtn::Help;
    TfrmMyMessageDlg d(QStringLiteral("x"), MsgDlgType::Confirmation, todos, {}, {});
    // NoToAll repeats the caption of No and YesToAll that of All, so a caption does not identify a
    // button; the clicks below go by position.
    EXPECT_EQ(legendas(d), (QStringList{"&Sim", "&Não", "&Ok", "&Cancelar", "&Abortar", "&Refazer", "&Ignorar", "&Todos",
                                        "&Não", "&Todos", "&Ajuda"}));
    // One result per button in the same order, with Help left out. Positions 8 and 9, NoToAll and
    // YesToAll, give plain No and All, so the result does not tell them apart.
    const ModalResult resultados[] = {ModalResult::Yes, ModalResult::No, ModalResult::Ok, ModalResult::Cancel,
                                      ModalResult::Abort, ModalResult::Retry, ModalResult::Ignore, ModalResult::All,
                                      ModalResult::No, ModalResult::All};
    for (int i = 0; i < 10; ++i) {
        // A click closes the dialog, so each button needs a new one.
        TfrmMyMessageDlg dlg(QStringLiteral("x"), MsgDlgType::Confirmation, todos, {}, {});
        dlg.show();
        dlg.botoes[i]->click();
        EXPECT_EQ(dlg.resultado(), resultados[i]) << i;
        EXPECT_FALSE(dlg.isVisible());
    }
    TfrmMyMessageDlg ajuda(QStringLiteral("x"), MsgDlgType::Confirmation, todos, {}, {});
    ajuda.show();
    ajuda.botoes.last()->click();
    EXPECT_TRUE(ajuda.isVisible()) << "help closed the dialog";
    EXPECT_EQ(ajuda.resultado(), ModalResult::None);
}

TEST(MyMessageDlg, EnterPressesTheFocusedButtonAndEscapeAnswersAsBefore)
{
    struct Caso
    {
        MsgDlgButtons botoes;
        int focado;
        Qt::Key tecla;
        ModalResult esperado; // None: the dialog stays open
    };
    // Escape takes Cancel when there is one and Ok when that is the sole button; with Yes and No
    // alone it does nothing, so the user has to choose. Enter follows the focus, even onto Help,
    // which leaves the dialog open.
    const Caso casos[] = {
        {MsgDlgBtn::Yes | MsgDlgBtn::No, 0, Qt::Key_Return, ModalResult::Yes},
        {MsgDlgBtn::Yes | MsgDlgBtn::No, 1, Qt::Key_Return, ModalResult::No},
        {MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::Cancel, 2, Qt::Key_Enter, ModalResult::Cancel},
        {MsgDlgBtn::Ok, 0, Qt::Key_Return, ModalResult::Ok},
        {MsgDlgBtn::Ok | MsgDlgBtn::Help, 1, Qt::Key_Return, ModalResult::None},
        {MsgDlgBtn::Yes | MsgDlgBtn::No, 1, Qt::Key_Escape, ModalResult::None},
        {MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::Cancel, 0, Qt::Key_Escape, ModalResult::Cancel},
        {MsgDlgBtn::Ok, 0, Qt::Key_Escape, ModalResult::Ok},
    };
    for (const Caso &c : casos) {
        TfrmMyMessageDlg d(QStringLiteral("x"), MsgDlgType::Confirmation, c.botoes, {}, {});
        d.show();
        d.activateWindow();
        // hasFocus() needs the window to be active, so the test waits for activation before it
        // looks at the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Looked at before setFocus() below, which would hide a wrong starting focus.
        if (c.focado == 0) {
            EXPECT_TRUE(d.botoes.first()->hasFocus()) << "the focus does not start on the leftmost button";
        }
        d.botoes[c.focado]->setFocus();
        QTest::keyClick(d.botoes[c.focado], c.tecla);
        EXPECT_EQ(d.resultado(), c.esperado) << c.focado << " " << c.tecla;
        EXPECT_EQ(d.isVisible(), c.esperado == ModalResult::None);
    }
}

TEST(MyMessageDlg, PrintScreenWithoutAPrinterSaysSo)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed here";
    TestPresenter::global().reset();
    TfrmMyMessageDlg d(QStringLiteral("x"), MsgDlgType::Error, MsgDlgBtn::Ok, {}, {});
    d.show();
    d.spbImprimeTela->click();
    EXPECT_EQ(TestPresenter::global().errorBoxes(), QStringList{QStringLiteral("Indisponível para impressão")});
}

TEST(MyMessageDlg, PrintedScreenKeepsItsPhysicalSizeLessFiveHundredDots)
{
    // Each axis is scaled by its own resolution, then loses 500 dots: 1000 * 600 / 96 = 6250 gives
    // 5750, and 800 * 600 / 96 = 5000 gives 4500.
    EXPECT_EQ(ImpressaoTela::TamanhoImpresso({1000, 800}, 96, 96, 600, 600), QSize(5750, 4500));
    EXPECT_EQ(ImpressaoTela::TamanhoImpresso({1920, 1080}, 96, 96, 1200, 600), QSize(23500, 6250));
}

TEST(WidgetPresenter, ShowsTheDialogAndLeavesTheNormalPointer)
{
    WidgetPresenter presenter;
    // Override cursors stack, so two are pushed: restoring one would leave the other in force. A
    // null overrideCursor() at the end shows that the whole stack is gone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString titulo;
    whenModal<TfrmMyMessageDlg>([&](TfrmMyMessageDlg *d) {
        titulo = d->windowTitle();
        d->botoes[1]->click();
    });
    const ModalResult r = presenter.messageDlg(QStringLiteral("Continuar?"), MsgDlgType::Confirmation,
                                               MsgDlgBtn::Yes | MsgDlgBtn::No, {}, {});
    EXPECT_EQ(r, ModalResult::No);
    EXPECT_EQ(titulo, QStringLiteral("Confirme"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WidgetPresenter, AnAddressOrFileNoProgramOpensIsToldInTheProgramsOwnDialog)
{
    // The headless platform opens nothing, as a desktop without a browser.
    const struct
    {
        QString caminho;
        QString inicio;
    } casos[] = {
        {QStringLiteral("https://www.ziv.gov.br/duno"),
         QStringLiteral("Não foi possível abrir o endereço \"https://www.ziv.gov.br/duno\" com o navegador")},
        {QStringLiteral("/tmp/planos.xlsx"), QStringLiteral("Não foi possível abrir o arquivo \"/tmp/planos.xlsx\"")},
    };
    WidgetPresenter presenter;
    for (const auto &caso : casos) {
        QString mensagem;
        QString titulo;
        // Queued anew for each case, before openDocument() brings up the error box.
        whenModal<TfrmMyMessageDlg>([&](TfrmMyMessageDlg *d) {
            mensagem = d->memMensagem->toPlainText();
            titulo = d->windowTitle();
            d->botoes[0]->click();
        });
        presenter.openDocument(caso.caminho);
        EXPECT_TRUE(mensagem.startsWith(caso.inicio)) << mensagem.toStdString();
        EXPECT_EQ(titulo, QStringLiteral("E R R O"));
    }
}

TEST(WidgetPresenter, PutsTheCursorOnTheControlRegisteredForTheField)
{
    ClientDataSet dados;
    dados.addField({.name = QStringLiteral("cd_plano_oper"), .type = FieldType::String, .size = 20});
    dados.createDataSet();
    QWidget janela;
    auto *outro = new QLineEdit(&janela);
    auto *codigo = new QLineEdit(&janela);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // The focus starts on the other field, so that finding it on codigo proves focusField() moved
    // it.
    outro->setFocus();
    ControlRegistry::registerControl(dados, QStringLiteral("cd_plano_oper"), codigo);
    WidgetPresenter presenter;
    // The name is registered in lower case and asked for in upper case: the lookup ignores case.
    presenter.focusField(dados, QStringLiteral("CD_PLANO_OPER"));
    EXPECT_TRUE(codigo->hasFocus());
    // A field with no registered control leaves the focus where it was.
    presenter.focusField(dados, QStringLiteral("sem_controle"));
    EXPECT_TRUE(codigo->hasFocus());
}
