#pragma once

#include "ModDialogo.h"

class DataGrid;
class QListWidget;
class QPushButton;

// The column chooser of a list: one check per grid column, marked while the
// column is shown. Confirming shows and hides the grid's columns and their
// fields with them, so that the generic report offers the same fields.
class TfrmDlgEscolheCamposLista : public TfrmModDialogo
{
    Q_OBJECT

public:
    explicit TfrmDlgEscolheCamposLista(QWidget *parent = nullptr);

    void DefinirDBGrid(DataGrid *grid) { m_grid = grid; }
    DataGrid *DBGrid() const { return m_grid; }

    // Refuses to show without a grid.
    int exec() override;

    QListWidget *chkListCampos = nullptr;
    QPushButton *btnMarcarTodos = nullptr;
    QPushButton *btnDesmarcarTodos = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void Confirmar() override;

private:
    void MarcarTodos(bool marcado);

    DataGrid *m_grid = nullptr;
};

// Shows the column chooser for the grid modally; true when the user confirmed.
bool EscolherCampos(DataGrid *grid);
