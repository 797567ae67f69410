/*
 * Drives the dialog that picks a grid's visible columns and checks what each way of closing it
 * leaves behind. The fixture binds a grid to `planos`, and `escolher` arms a callback that works
 * the modal dialog while `EscolherCampos` waits for it. Results are read in three places: the
 * grid's hidden columns, the visible flag of the dataset's fields, and the columns a newly opened
 * report wizard offers. Steps within the first test build on each other, since each opening starts
 * from the state the last one left.
 */
#include "DataGrid.h"
#include "DataGridModel.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "RelatorioGenericoFixture.h"
#include "UfrmDlgEscolheCamposLista.h"
#include "UfrmRelatorioGenerico.h"
#include "data/DataSource.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>

namespace {

// A list window's grid over the plans, with its columns declared.
class EscolheCampos : public RelatorioGenericoTeste
{
protected:
    void SetUp() override
    {
        RelatorioGenericoTeste::SetUp();
        // The grid needs its source before it gets columns, and `planos` itself comes from the
        // base fixture, so the base `SetUp` has to run first.
        grade.setDataSource(&fonte);
        grade.gridModel()->setColumns({QStringLiteral("cd_plano_oper"), QStringLiteral("nm_comercial_plano"),
                                       QStringLiteral("ds_observacao")});
    }

    // Opens the chooser, lets `escolher` work on it, and says whether it was confirmed.
    bool escolher(std::function<void(TfrmDlgEscolheCamposLista *)> escolha)
    {
        // Registered first because `EscolherCampos` returns only after the dialog has closed; the
        // callback must end by confirming or cancelling.
        whenModal<TfrmDlgEscolheCamposLista>(std::move(escolha));
        return EscolherCampos(&grade);
    }

    static QStringList entradas(QListWidget *lista, Qt::CheckState estado)
    {
        QStringList out;
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i)->checkState() == estado)
                out << lista->item(i)->text();
        return out;
    }

    // What the generic report wizard offers for the list, by title.
    QStringList oferta()
    {
        // A new wizard on each call reads the field visibility as it stands now.
        TfrmRelatorioGenerico assistente;
        assistente.DefinirDataSet(&planos);
        // Set before `show()`, so the offer is already limited to visible fields when the columns
        // are read.
        assistente.SomenteCamposVisiveis = true;
        assistente.show();
        QStringList out;
        const ClientDataSet &t = assistente.cdsColunas;
        for (int i = 0; i < t.recordCount(); ++i)
            out << t.valueAt(t.bookmarkAt(i), t.fieldByName(QStringLiteral("Campo")).index()).toString();
        return out;
    }

    // Declared before `grade`, so the grid is destroyed while its source still exists.
    DataSource fonte{&planos};
    DataGrid grade;
};

const QStringList tresTitulos{QStringLiteral("Código"), QStringLiteral("Nome do Plano"), QStringLiteral("Observação")};

} // namespace

TEST_F(EscolheCampos, HidingAColumnHidesItInTheGridAndInTheReportsOffer)
{
    EXPECT_TRUE(escolher([](TfrmDlgEscolheCamposLista *janela) {
        EXPECT_EQ(entradas(janela->chkListCampos, Qt::Checked), tresTitulos);
        EXPECT_EQ(janela->actConfirmar->toolTip(), QStringLiteral("confirmar"));
        EXPECT_EQ(janela->actCancelar->toolTip(), QStringLiteral("cancelar"));
        // Row 1 is "Nome do Plano", the same position as grid column 1 and the field
        // nm_comercial_plano.
        janela->chkListCampos->item(1)->setCheckState(Qt::Unchecked);
        janela->actConfirmar->trigger();
    }));
    EXPECT_TRUE(grade.isColumnHidden(1));
    EXPECT_FALSE(grade.isColumnHidden(0));
    EXPECT_FALSE(planos.fieldByName(QStringLiteral("nm_comercial_plano")).isVisible());
    EXPECT_EQ(oferta(), (QStringList{QStringLiteral("Código"), QStringLiteral("Observação")}));

    // Cancelling changes nothing, even after everything was unchecked.
    EXPECT_FALSE(escolher([](TfrmDlgEscolheCamposLista *janela) {
        // The dialog opens with the earlier choice still applied: one entry unchecked.
        EXPECT_EQ(entradas(janela->chkListCampos, Qt::Unchecked), QStringList{QStringLiteral("Nome do Plano")});
        janela->btnDesmarcarTodos->click();
        EXPECT_EQ(entradas(janela->chkListCampos, Qt::Unchecked), tresTitulos);
        janela->actCancelar->trigger();
    }));
    EXPECT_TRUE(grade.isColumnHidden(1));
    EXPECT_FALSE(grade.isColumnHidden(0));

    EXPECT_TRUE(escolher([](TfrmDlgEscolheCamposLista *janela) {
        janela->btnMarcarTodos->click();
        janela->actConfirmar->trigger();
    }));
    EXPECT_FALSE(grade.isColumnHidden(1));
    EXPECT_TRUE(planos.fieldByName(QStringLiteral("nm_comercial_plano")).isVisible());
    EXPECT_EQ(oferta(), tresTitulos);
}

TEST_F(EscolheCampos, WithoutAGridItDoesNotOpen)
{
    // No callback is armed here, so a dialog that did open would have nothing to close it.
    EXPECT_FALSE(EscolherCampos(nullptr));
    EXPECT_EQ(TestPresenter::global().errorBoxes(), QStringList{QStringLiteral("A propriedade DBGrid não foi informada")});
}
