/*
 * Lets the user tick which columns of a grid are shown. EscolherCampos creates the dialog, hands
 * it the grid and runs it; exec() turns away a missing grid, showEvent fills the list from the
 * grid, and Confirmar writes the ticks back. List row and grid column share the same index, which
 * is the only link between the two. Until Confirmar runs, ticks change nothing in the grid.
 */
#include "UfrmDlgEscolheCamposLista.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "interaction/Presenter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDlgEscolheCamposLista::TfrmDlgEscolheCamposLista(QWidget *parent) : TfrmModDialogo(parent)
{
    setObjectName(QStringLiteral("frmDlgEscolheCamposLista"));
    setWindowTitle(QStringLiteral("Escolher Campos"));
    actConfirmar->setToolTip(QStringLiteral("confirmar"));
    actCancelar->setToolTip(QStringLiteral("cancelar"));

    auto *faixa = new QLabel(QStringLiteral("Selecione os campos para exibição na lista"), pnlFundo);
    faixa->setObjectName(QStringLiteral("lblCaption"));
    QFont fonteFaixa = faixa->font();
    fonteFaixa.setBold(true);
    faixa->setFont(fonteFaixa);
    faixa->setContentsMargins(4, 6, 4, 6);
    faixa->setAutoFillBackground(true);
    QPalette cores = faixa->palette();
    cores.setColor(QPalette::Window, QColor(200, 220, 245));
    faixa->setPalette(cores);

    chkListCampos = new QListWidget(pnlFundo);
    chkListCampos->setObjectName(QStringLiteral("chkListCampos"));
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), pnlFundo);
    btnMarcarTodos->setObjectName(QStringLiteral("btnMarcarTodos"));
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), pnlFundo);
    btnDesmarcarTodos->setObjectName(QStringLiteral("btnDesmarcarTodos"));
    // Both buttons only move the check marks; cancelling afterwards leaves the columns as they
    // were.
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { MarcarTodos(true); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcarTodos(false); });

    auto *layout = new QVBoxLayout(pnlFundo);
    layout->addWidget(faixa);
    layout->addWidget(chkListCampos, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btnMarcarTodos);
    botoes->addWidget(btnDesmarcarTodos);
    botoes->addStretch(1);
    layout->addLayout(botoes);
    resize(380, 420);
}

// The test comes before the base call, so without a grid the user gets the message instead of an
// empty dialog, and the caller sees a plain Rejected.
int TfrmDlgEscolheCamposLista::exec()
{
    if (!m_grid) {
        presenter().errorBox(QStringLiteral("A propriedade DBGrid não foi informada"));
        return Rejected;
    }
    return TfrmModDialogo::exec();
}

// Rebuilds the list at each showing, so ticks left from an earlier cancelled run are dropped in
// favour of the grid's present state. Hidden columns are listed too, unticked.
void TfrmDlgEscolheCamposLista::showEvent(QShowEvent *event)
{
    chkListCampos->clear();
    if (m_grid) {
        for (int c = 0; c < m_grid->gridColumnCount(); ++c) {
            auto *item = new QListWidgetItem(m_grid->columnTitle(c), chkListCampos);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(m_grid->isColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
        }
        if (chkListCampos->count() > 0)
            chkListCampos->setCurrentRow(0);
    }
    TfrmModDialogo::showEvent(event);
}

void TfrmDlgEscolheCamposLista::MarcarTodos(bool marcado)
{
    for (int i = 0; i < chkListCampos->count(); ++i)
        chkListCampos->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// Expects m_grid to be set, which exec() checks before the dialog opens. The loop stops at the
// shorter of list and grid, so an index is valid in both.
void TfrmDlgEscolheCamposLista::Confirmar()
{
    ClientDataSet *dataSet = m_grid->gridModel()->dataSource()->dataSet();
    for (int i = 0; i < chkListCampos->count() && i < m_grid->gridColumnCount(); ++i) {
        const bool marcado = chkListCampos->item(i)->checkState() == Qt::Checked;
        const QString nome = m_grid->columnFieldName(i);
        m_grid->setColumnVisible(i, marcado);
        // A missing data set or a column without a matching field is passed over; the grid column
        // itself has been updated by then.
        if (Field *campo = dataSet ? dataSet->findField(nome) : nullptr)
            campo->setVisible(marcado);
    }
    accept();
}

// A null grid is allowed: the dialog then has no parent, exec() reports the missing grid and the
// result is false.
bool EscolherCampos(DataGrid *grid)
{
    TfrmDlgEscolheCamposLista janela(grid ? grid->window() : nullptr);
    janela.DefinirDBGrid(grid);
    return janela.exec() == QDialog::Accepted;
}
