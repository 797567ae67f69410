#pragma once

#include "ModDetalhe.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"

#include <memory>

class DataGrid;
namespace Ui {
class frmDExcCobertura;
}

// "Exclusão de Cobertura": one coverage exclusion of the plan loaded in
// dmPlanoAntigo, with the care types, specialities and diagnoses it applies
// to. The window never writes to the database: it posts, cancels or deletes
// the row of cdsExcCobert in memory, and the plan's own save writes it.
//
// The opener (the plan window) keeps the plan open with cdsExcCobert active
// and, for Consultar, Alterar and Excluir, on the exclusion to show:
//     TfrmDExcCobertura w(this);
//     w.DefinirModo(modo);
//     w.exec();
// Novo inserts a new row when the window shows; Alterar puts the current
// row in edit. Accepted means the row was posted (or deleted, in Excluir);
// Rejected means it was left as it was.
//
// While the window is open the chosen parts live in the window's own lists
// (cdsLocalAtend, cdsLocalEspec, cdsLocalDiag); they replace the exclusion's
// parts only when the user confirms.
class TfrmDExcCobertura : public TfrmModDetalhe
{
    Q_OBJECT

public:
    explicit TfrmDExcCobertura(QWidget *parent = nullptr);
    ~TfrmDExcCobertura() override;

    // Esc and the close box: confirm in Consultar, cancel otherwise.
    void reject() override;

    ClientDataSet cdsLocalAtend{QStringLiteral("cdsLocalAtend")};
    ClientDataSet cdsLocalEspec{QStringLiteral("cdsLocalEspec")};
    ClientDataSet cdsLocalDiag{QStringLiteral("cdsLocalDiag")};

    QAction *actAtendSelec = nullptr;
    QAction *actAtendSelecAll = nullptr;
    QAction *actAtendUnselec = nullptr;
    QAction *actAtendUnselecAll = nullptr;
    QAction *actEspecSelec = nullptr;
    QAction *actEspecSelecAll = nullptr;
    QAction *actEspecUnselec = nullptr;
    QAction *actEspecUnselecAll = nullptr;
    QAction *actDiagnosticoSelec = nullptr;
    QAction *actDiagnosticoSelecAll = nullptr;
    QAction *actDiagnosticoUnselec = nullptr;
    QAction *actDiagnosticoUnselecAll = nullptr;

    std::unique_ptr<Ui::frmDExcCobertura> ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One kind of part: the exclusion's set, what may still be chosen, what
    // the user has chosen, the grids showing them and the key that ties them.
    struct Parte
    {
        ClientDataSet *doPlano;
        ClientDataSet *disponiveis;
        ClientDataSet *local;
        DataGrid *gradeDisponiveis;
        DataGrid *gradeLocal;
        QString chave;
    };

    void DeclararListasLocais();
    void PrepararGrade(DataGrid *grade, DataSource &fonte, const QStringList &colunas, bool ordenavel);
    void CriarAcoesDeMover(Parte &parte, const char *nome, const char *descricao, QAction *&selec,
                           QAction *&selecAll, QAction *&unselec, QAction *&unselecAll);
    void ConectarAcoes();
    QList<QAction *> AcoesDeMover() const;
    bool SomenteLeitura() const;
    bool Editando() const;

    void CarregarListas();
    void CopiarPartes(Parte &parte);
    void RetirarEscolhidos(Parte &parte);
    void PreencherItens();
    void AplicarVisibilidade();
    void RecarregarAtendimentos();
    int TipoExclusao() const;
    QVariant IdDoItemMostrado() const;

    void MudarTipo();
    void MudarItem();
    void Mover(Parte &parte, bool paraLocal, bool todos);
    void GravarNaExclusao();
    void Confirmar();
    void ConfirmarENovo();
    void Limpar();
    void Excluir();
    void Cancelar();
    void Navegar(void (ClientDataSet::*mover)());

    ClientDataSet &m_exclusoes;
    Parte m_atend;
    Parte m_espec;
    Parte m_diag;
    DataSource dtsAtendDisponiveis;
    DataSource dtsEspecDisponiveis;
    DataSource dtsDiagDisponiveis;
    DataSource dtsLocalAtend{&cdsLocalAtend};
    DataSource dtsLocalEspec{&cdsLocalEspec};
    DataSource dtsLocalDiag{&cdsLocalDiag};
    bool m_preparada = false;
};
