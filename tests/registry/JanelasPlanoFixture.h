#pragma once

#include "JanelasEstabFixture.h"
#include "ModalDriver.h"
#include "UfrmDPlanoAntigo.h"
#include "ui_UfrmDPlanoAntigo.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// The plan windows on a copy of the delivered database, driven as a user
// would: typing, picking, clicking, answering the program's questions.
class JanelasPlanoFixture : public JanelasEstabFixture
{
protected:
    void SetUp() override
    {
        JanelasEstabFixture::SetUp();
        dmLookup = lookup.get();
    }

    void TearDown() override
    {
        dmLookup = nullptr;
        JanelasEstabFixture::TearDown();
    }

    // Runs `usuario` on the window of type W the action opens, once it is
    // active; a window left open is a failure.
    template <typename W>
    void naJanela(QAction *acao, std::function<void(W *)> usuario)
    {
        bool abriu = false;
        whenModal<W>([&](W *w) {
            abriu = true;
            if (!QTest::qWaitForWindowActive(w))
                ADD_FAILURE() << "the window did not become active";
            usuario(w);
            if (w->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                w->done(QDialog::Rejected);
            }
        });
        acao->trigger();
        EXPECT_TRUE(abriu);
    }

    // Opens the stored plan in the plan window in that mode.
    void abrirNaJanela(int id, int modo, std::function<void(TfrmDPlanoAntigo *, Ui::frmDPlanoAntigo *)> usuario)
    {
        TfrmDPlanoAntigo janela;
        janela.DefinirModo(modo);
        janela.ChaveValor = {id};
        QAction abrir;
        QObject::connect(&abrir, &QAction::triggered, &janela, [&janela] { janela.exec(); });
        naJanela<TfrmDPlanoAntigo>(&abrir, [&](TfrmDPlanoAntigo *w) { usuario(w, w->ui.get()); });
    }

    static void digitar(QLineEdit *edit, const QString &texto)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
    }

    static void digitar(QPlainTextEdit *memo, const QString &texto)
    {
        memo->setFocus();
        memo->selectAll();
        QTest::keyClicks(memo, texto);
    }

    // Picks the entry whose value is `valor`, as a user would.
    static void escolher(QComboBox *combo, const QVariant &valor)
    {
        const int i = combo->findData(valor);
        ASSERT_GE(i, 0) << valor.toString().toStdString();
        combo->setFocus();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    static void escolherTexto(QComboBox *combo, const QString &texto)
    {
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        combo->setFocus();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    void gravarEstabelecimentos(int quantos)
    {
        for (int id = 1; id <= quantos; ++id)
            gravarEstab(id, QStringLiteral("1122233300018%1").arg(id), QStringLiteral("Hospital %1").arg(id));
    }
};
