/*
 * Drives the old-plan report dialog through its own actions and boxes and checks what reaches the
 * screen or the report preview. The fixture supplies the plan module and its database, and the
 * dialog is opened either for one plan id or, with no id, for all plans. A confirmed report goes
 * to the preview handler, which a recorder replaces for the length of a test, so the assertions
 * read report texts instead of a window. The recorder is declared before the dialog and therefore
 * outlives it.
 */
#include "ModalDriver.h"
#include "RelatorioPlanosFixture.h"
#include "UfrmDlgRelatorioPlanoAntigo.h"
#include "report/PreparedReport.h"
#include "report/ReportPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// Stands in for the preview window: prepares each report it is handed and
// keeps its texts.
class PreviewGravado
{
public:
    PreviewGravado()
    {
        // The handler captures this, so the recorder must stay where it was built until its
        // destructor clears the handler.
        ReportPreview::setHandler([this](std::shared_ptr<PreparedReport> relatorio, std::function<void()> preparar) {
            // Calling an empty std::function would throw. The preparation runs before pageCount()
            // is read, so pages it adds are recorded too.
            if (preparar)
                preparar();
            QString texto;
            for (int p = 0; p < relatorio->pageCount(); ++p)
                for (const PageItem &item : relatorio->page(p).items)
                    if (item.kind == PageItem::Kind::Text)
                        texto += relatorio->textOf(item, p) + QLatin1Char('\n');
            textos << texto;
        });
    }
    ~PreviewGravado() { ReportPreview::setHandler({}); }

    QStringList textos;
};

class DlgRelatorioPlanoAntigo : public RelatorioPlanosFixture
{
protected:
    // Uses show() rather than a modal loop, so control returns at once and the test can trigger
    // actions itself.
    std::unique_ptr<TfrmDlgRelatorioPlanoAntigo> abrir(std::optional<int> idPlano)
    {
        auto dialogo = std::make_unique<TfrmDlgRelatorioPlanoAntigo>(*plano, idPlano);
        dialogo->show();
        return dialogo;
    }

    // Each phase box comes just before its own sections; marcadas() relies on this order for its
    // string positions.
    static QList<QCheckBox *> caixas(const TfrmDlgRelatorioPlanoAntigo &d)
    {
        return {d.ckFase1, d.ckFase1A, d.ckFase1B, d.ckFase1C, d.ckFase2, d.ckFase2A, d.ckFase2B, d.ckFase2C, d.ckFase3};
    }

    // Gives one character per box, x for ticked. For example "x-x-xxxxx" means phase 1 and its
    // section B are ticked, sections A and C are not, and the other five are.
    static QString marcadas(const TfrmDlgRelatorioPlanoAntigo &d)
    {
        QString s;
        for (QCheckBox *c : caixas(d))
            s += c->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
        return s;
    }
};

} // namespace

TEST_F(DlgRelatorioPlanoAntigo, FromThePlanListItShowsThePlanAndPrintsItAgainAndAgain)
{
    PreviewGravado preview;
    // Set to true before opening, so that the false read later shows the dialog switched it off,
    // and the true after cancelling shows it was put back.
    plano->DefinirCarregarListas(true);
    auto dialogo = abrir(1);
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Relatório de Planos Antigos"));
    EXPECT_EQ(dialogo->lblPlano->text(), QStringLiteral("P001 - Zeta Completo"));
    EXPECT_FALSE(dialogo->rgOrdenacao->isVisible());
    EXPECT_EQ(marcadas(*dialogo), QStringLiteral("xxxxxxxxx"));
    EXPECT_TRUE(dialogo->rbVideo->isChecked());
    EXPECT_EQ(dialogo->rbVideo->toolTip(), QStringLiteral("Faz um preview do relatório em tela"));
    EXPECT_EQ(dialogo->rbImpressora->toolTip(), QStringLiteral("Envia o relatório diretamente para impressora"));
    EXPECT_EQ(dialogo->grpDestino->title(), QStringLiteral(" Destino do relatório"));
    EXPECT_FALSE(plano->CarregarListas());

    dialogo->actConfirmar->trigger();
    // Unticks phase 1 with its sections, which is why the second report lacks "Dados Gerais" but
    // still has a later section.
    dialogo->ckFase1->click();
    dialogo->actConfirmar->trigger();
    EXPECT_TRUE(dialogo->isVisible()) << "confirming leaves the dialog open";
    ASSERT_EQ(preview.textos.size(), 2);
    EXPECT_TRUE(preview.textos[0].contains(QStringLiteral("Dados Gerais")));
    EXPECT_FALSE(preview.textos[1].contains(QStringLiteral("Dados Gerais")));
    EXPECT_TRUE(preview.textos[1].contains(QStringLiteral("Exclusões de cobertura")));
    for (const QString &texto : preview.textos) {
        EXPECT_TRUE(texto.contains(QStringLiteral("P001")));
        EXPECT_FALSE(texto.contains(QStringLiteral("P002")));
    }

    dialogo->actCancelar->trigger();
    EXPECT_TRUE(plano->CarregarListas());
    EXPECT_FALSE(plano->cdsPlanoAntigo.isActive());
}

TEST_F(DlgRelatorioPlanoAntigo, APhaseBoxGivesItsSectionsItsStateAndFollowsThem)
{
    auto dialogo = abrir(std::nullopt);
    TfrmDlgRelatorioPlanoAntigo &d = *dialogo;
    // The boxes start ticked, so this first click clears phase 1 and its three sections.
    d.ckFase1->click();
    EXPECT_EQ(marcadas(d), QStringLiteral("----xxxxx"));
    d.ckFase1B->click();
    EXPECT_EQ(marcadas(d), QStringLiteral("x-x-xxxxx"));
    d.ckFase1B->click();
    EXPECT_EQ(marcadas(d), QStringLiteral("----xxxxx"));
    // With A and B cleared, C alone still holds phase 2; clearing C as well takes the phase box
    // with it.
    d.ckFase2A->click();
    d.ckFase2B->click();
    EXPECT_EQ(marcadas(d), QStringLiteral("----x--xx")) << "one section ticked keeps its phase";
    d.ckFase2C->click();
    EXPECT_EQ(marcadas(d), QStringLiteral("--------x"));
    d.ckFase2->click();
    EXPECT_EQ(marcadas(d), QStringLiteral("----xxxxx"));
    d.ckFase3->click();
    EXPECT_EQ(marcadas(d), QStringLiteral("----xxxx-"));
}

TEST_F(DlgRelatorioPlanoAntigo, ForAllPlansItListsThemInTheChosenOrderAndSaysWhenNoneHasANetwork)
{
    PreviewGravado preview;
    auto dialogo = abrir(std::nullopt);
    EXPECT_EQ(dialogo->lblPlano->text(), QStringLiteral("TODOS"));
    EXPECT_TRUE(dialogo->rgOrdenacao->isVisible());
    EXPECT_TRUE(dialogo->rbCodigoPlano->isChecked());

    // Ordering by name gives Alfa (P002), Meio (P003), Zeta (P001), an order that sorting by code
    // could not produce.
    dialogo->rbNomePlano->click();
    for (QCheckBox *fase : {dialogo->ckFase1, dialogo->ckFase2, dialogo->ckFase3})
        fase->click();
    dialogo->actConfirmar->trigger();
    ASSERT_EQ(preview.textos.size(), 1);
    EXPECT_EQ(foraDeOrdem(preview.textos[0], {"Código", "Nome do Plano", "P002", "Alfa Simples", "P003", "P001"}), QString())
        << preview.textos[0].toStdString();

    // Empties the table linking plans to health establishments. Phase 3 was cleared above, so the
    // next click ticks it again before confirming.
    exec(QStringLiteral("DELETE FROM RL_PLANO_ESTAB_SAUDE"));
    dialogo->ckFase3->click();
    dialogo->actConfirmar->trigger();
    EXPECT_EQ(preview.textos.size(), 1) << "nothing to print, no preview";
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QStringLiteral("Não existe planos a serem impressos!")});
    EXPECT_TRUE(dialogo->isVisible());
}

TEST_F(DlgRelatorioPlanoAntigo, ExecutarOpensItModallyOverTheProgramsPlanModule)
{
    // Both start with values the final checks reject, so a callback that never ran fails the test.
    QString rotulo;
    bool ordenacaoVisivel = true;
    // Registered before Executar(), which blocks while the dialog is open; the callback has to
    // close it or the call would not return.
    whenModal<TfrmDlgRelatorioPlanoAntigo>([&](TfrmDlgRelatorioPlanoAntigo *d) {
        rotulo = d->lblPlano->text();
        ordenacaoVisivel = d->rgOrdenacao->isVisible();
        d->actCancelar->trigger();
    });
    TfrmDlgRelatorioPlanoAntigo::Executar(3);
    EXPECT_EQ(rotulo, QStringLiteral("P003 - Meio Assistencial"));
    EXPECT_FALSE(ordenacaoVisivel);
}
