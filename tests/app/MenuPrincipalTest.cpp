#include "ModalDriver.h"
#include "ModulosRegistro.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "UfrmDlgPlanoEstabSaude.h"
#include "UfrmLEstabSaude.h"
#include "UfrmLMunicipio.h"
#include "UfrmMenuPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>

TEST(TfrmMenuPrincipal, AListWindowOpensOnceAndAfterClosingOpensAfresh)
{
    TestPresenter::global().reset();
    TempDir pasta;
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), pasta.file(QStringLiteral("duno.mdb"))));
    TDmConexao conexao(pasta.path());
    conexao.Conectar();
    DmConexao = &conexao;
    ModulosRegistro modulos(conexao, [](int) {});
    {
        TfrmMenuPrincipal menu;
        menu.show();
        QStringList menus;
        for (QAction *item : menu.MainMenu->actions())
            menus << item->text();
        EXPECT_EQ(menus, (QStringList{"Arquivo", "Cadastros       ", "Consultas      "}));
        QStringList cadastros;
        for (QAction *item : menu.MainMenu->actions().at(1)->menu()->actions())
            cadastros << item->text();
        EXPECT_EQ(cadastros, (QStringList{"Estabelecimentos de Saúde", "Rede hospitalar (em lote)"}));
        EXPECT_EQ(menu.actEstabSaude->toolTip(), QStringLiteral("cadastro de estabelecimentos de saúde"));

        menu.actMunicipios->trigger();
        QPointer<TfrmLMunicipio> primeira = frmLMunicipio.data();
        ASSERT_TRUE(primeira);
        EXPECT_TRUE(menu.ProcurarJanela(QStringLiteral("frmLMunicipio")));
        primeira->parentWidget()->showMinimized();
        menu.actMunicipios->trigger();
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 1);
        EXPECT_EQ(frmLMunicipio.data(), primeira.data());
        EXPECT_FALSE(primeira->parentWidget()->isMinimized());
        EXPECT_EQ(menu.mdiArea->activeSubWindow()->widget(), primeira.data());

        // The window goes, then its frame.
        primeira->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(menu.mdiArea->subWindowList().isEmpty());
        EXPECT_TRUE(primeira.isNull());
        EXPECT_FALSE(menu.ProcurarJanela(QStringLiteral("frmLMunicipio")));
        menu.actMunicipios->trigger();
        ASSERT_TRUE(frmLMunicipio);
        EXPECT_EQ(frmLMunicipio->cdsLista.recordCount(), 5571);
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 1);

        // The establishment list is another single child, beside it.
        menu.actEstabSaude->trigger();
        QPointer<TfrmLEstabSaude> estabelecimentos = frmLEstabSaude.data();
        ASSERT_TRUE(estabelecimentos);
        menu.actEstabSaude->trigger();
        EXPECT_EQ(frmLEstabSaude.data(), estabelecimentos.data());
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);
        EXPECT_EQ(menu.mdiArea->activeSubWindow()->widget(), estabelecimentos.data());
        EXPECT_EQ(estabelecimentos->lblQuantidade->text(), QStringLiteral("Nenhum registro selecionado"));

        // The batch network dialog is modal and goes when closed.
        QPointer<TfrmDlgPlanoEstabSaude> lote;
        QString legenda;
        whenModal<TfrmDlgPlanoEstabSaude>([&](TfrmDlgPlanoEstabSaude *dialogo) {
            lote = dialogo;
            legenda = dialogo->windowTitle();
            dialogo->actCancelar->trigger();
        });
        menu.actRedeHospLote->trigger();
        EXPECT_EQ(legenda, QStringLiteral("Cadastramento de rede hospitalar em lote"));
        EXPECT_TRUE(lote.isNull());
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);

        TestPresenter::global().answer(ModalResult::Yes);
        menu.close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(frmLMunicipio.isNull());
    EXPECT_TRUE(frmLEstabSaude.isNull());
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
    DmConexao = nullptr;
}
