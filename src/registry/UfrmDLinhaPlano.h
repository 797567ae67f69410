#pragma once

#include "ModDetalhe.h"

// Base of the editors of a plan's rows (clauses, age bands): a detail
// window with its own data handling on one child set of the plan. It works
// on the set in memory and never writes to the database: the plan window
// does, when the plan is saved. New inserts a row, change edits the current
// one, view and delete show it read-only.
class TfrmDLinhaPlano : public TfrmModDetalhe
{
    Q_OBJECT

public:
    TfrmDLinhaPlano(ClientDataSet &linhas, QWidget *parent = nullptr);

    // Esc and the close box: in view mode like confirming, otherwise like
    // cancelling.
    void reject() override;

protected:
    ClientDataSet &Linhas() const { return m_linhas; }
    bool SomenteLeitura() const { return Modo() == ModoConsultar || Modo() == ModoExcluir; }
    void showEvent(QShowEvent *event) override;
    // The row has just been inserted or put in edit (on show, after
    // clearing, after confirm-and-new, after undoing).
    virtual void LinhaPreparada() {}
    // Where the cursor goes once the row is prepared; the first control
    // that takes it when null.
    virtual QWidget *ControleInicial() const { return nullptr; }

private:
    // Writes the row into the set: a new row is posted even when nothing was
    // typed, so that its rules say what it lacks.
    void GravarLinha();
    void Focar();
    void ConfirmarLinha();
    void ConfirmarENovaLinha();
    void CancelarLinha();
    void DesfazerLinha();
    void ExcluirLinha();
    void LimparLinha();
    void Ligar(QAction *acao, void (TfrmDLinhaPlano::*tratador)());

    ClientDataSet &m_linhas;
    bool m_preparada = false;
};
