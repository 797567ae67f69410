#pragma once

#include "ModBase.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"

#include <memory>

class ModeloColunasRelatorio;
class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace Ui {
class TfrmRelatorioGenerico;
}

// The generic report wizard: on its first page the user picks, orders,
// retitles and resizes the dataset's columns; on the second sets titles,
// orientation and row separators; then the report is built column by column
// and previewed.
class TfrmRelatorioGenerico : public TfrmModBase
{
    Q_OBJECT

public:
    explicit TfrmRelatorioGenerico(QWidget *parent = nullptr);
    ~TfrmRelatorioGenerico() override;

    void DefinirDataSet(ClientDataSet *dataSet) { m_dataSet = dataSet; }
    ClientDataSet *DataSet() const { return m_dataSet; }
    // Offers only the fields that are visible.
    bool SomenteCamposVisiveis = false;

    // Refuses to show without a dataset.
    int exec() override;

    // The column table: one row per offered field, in the order of Ordem.
    ClientDataSet cdsColunas{QStringLiteral("cdsColunas")};

    QStackedWidget *pgcRelatorio = nullptr;
    QTableView *grdColunas = nullptr;
    QLineEdit *EdtTitulo = nullptr;
    QLineEdit *EdtSubtitulo = nullptr;
    QLineEdit *EdtSistema = nullptr;
    QPushButton *spbRetrato = nullptr;
    QPushButton *spbPaisagem = nullptr;
    QCheckBox *chkSepararLinhas = nullptr;
    QCheckBox *chkSepararCor = nullptr;

    QAction *actColunasMarcarTodos = nullptr;
    QAction *actColunasDesmarcarTodos = nullptr;
    QAction *actColunaParaCima = nullptr;
    QAction *actColunaParaBaixo = nullptr;
    QAction *actPagePrior = nullptr;
    QAction *actPageNext = nullptr;
    QAction *actConcluir = nullptr;
    QAction *actCancelar = nullptr;
    QAction *actRestaurarTitulo = nullptr;
    QAction *actRestaurarTamanho = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CriarTabelaColunas();
    void MontarTabelaColunas();
    void MarcarTodos(bool marcado);
    void MoverColuna(int passo);
    void Restaurar(const QString &campo, const QString &original);
    void IrParaPagina(int pagina);
    void Concluir();
    void AcompanharCursor(int linha);
    void MoverCursor(int linha);

    std::unique_ptr<Ui::TfrmRelatorioGenerico> m_ui;
    DataSource dtsColunas{&cdsColunas};
    ModeloColunasRelatorio *m_modelo = nullptr;
    ClientDataSet *m_dataSet = nullptr;
    ClientDataSet *m_dataSetMontado = nullptr;
    bool m_montando = false;
    bool m_sincronizando = false;
};

// Creates the wizard for the dataset, offering its visible fields, with both
// row separators on; shows it modally and discards it.
void AbrirRelatorioGenerico(QWidget *owner, ClientDataSet *dataSet, const QString &titulo,
                            const QString &nomeSistema, const QString &subtitulo);
