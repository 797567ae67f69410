#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "UfrmLMunicipio.h"
#include "UfrmMenuPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QFile>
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
    {
        TfrmMenuPrincipal menu;
        menu.show();
        QStringList menus;
        for (QAction *item : menu.MainMenu->actions())
            menus << item->text();
        EXPECT_EQ(menus, (QStringList{"Arquivo", "Consultas      "}));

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

        TestPresenter::global().answer(ModalResult::Yes);
        menu.close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(frmLMunicipio.isNull());
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
    DmConexao = nullptr;
}
