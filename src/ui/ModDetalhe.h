#pragma once

#include "ModBase.h"
#include "data/ClientDataSet.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

class DataSource;
class QAction;
class QKeyEvent;
namespace Ui {
class frmModDetalhe;
}

// The modal window in which one record is created, viewed, changed or
// deleted. The opener gives it the list it came from, the mode and the key;
// the window loads the record by that key, checks the required fields,
// writes the record (nested details included) when the user confirms, lets
// the user decide what to do with a record the database refuses, and keeps
// the list in step.
//
// A concrete window puts its form on pnlDetalhe (its own .ui's setupUi on
// it), binds its controls to dtsDetalhe and, while it is created, names its
// dataset (DefinirDataSetDetalhe) and its key fields (ChaveCampo). The
// datasets belong to data modules and outlive the window.
class TfrmModDetalhe : public TfrmModBase
{
    Q_OBJECT

public:
    enum Modo { ModoNovo = 1, ModoConsultar = 2, ModoAlterar = 3, ModoExcluir = 4 };

    explicit TfrmModDetalhe(QWidget *parent = nullptr);
    ~TfrmModDetalhe() override;

    // The opener's list: navigation, refresh and the new record's position.
    void DefinirDataSetLista(ClientDataSet *dataSetLista);
    // Caption suffix, panels and enabled actions of the mode.
    void DefinirModo(int modo);
    int Modo() const { return m_modo; }
    void DefinirDataSetDetalhe(ClientDataSet *dataSetDetalhe);
    ClientDataSet *DataSetDetalhe() const { return m_detalhe; }
    // Off for windows with their own data handling: the base then only sets
    // up the mode; loading, saving, deleting, navigating and the keys are
    // the concrete window's.
    void UsarModeloPadrao(bool usar) { m_modeloPadrao = usar; }

    // Names of the key fields, in the order of the detail query's parameters.
    QStringList ChaveCampo;
    // Their values: set by the opener, rebuilt when navigating.
    QVariantList ChaveValor;

    // Reads the record with the key in ChaveValor; says so and refreshes the
    // list when it no longer exists.
    virtual void CarregarRegistro();
    // Runs after each successful save.
    virtual void DepoisDeGravar();
    // Posts the record and writes every pending change; a refusal goes
    // through the dataset's save-error handler and stops the save silently
    // (SilentAbort), leaving the user's data in the window.
    void Gravar();
    // The standard save-error handler: the user's choice for the refused
    // record. Choosing "Cancelar" also closes the window with Cancel.
    ReconcileAction ReconcileErrorPadrao(const UpdateError &erro);

    // Prepares the window for its mode first; when that fails the window is
    // not shown and the result is Rejected.
    int exec() override;
    // Esc and the close box: in view mode actConfirmar, otherwise actCancelar.
    void reject() override;

    QWidget *pnlDetalhe = nullptr;
    DataSource *dtsDetalhe = nullptr;

    QAction *actConfirmar = nullptr;
    QAction *actNovo = nullptr;
    QAction *actLimpar = nullptr;
    QAction *actDesfazer = nullptr;
    QAction *actExcluir = nullptr;
    QAction *actCancelar = nullptr;
    QAction *actImprimirTela = nullptr;
    QAction *actPrimeiro = nullptr;
    QAction *actAnterior = nullptr;
    QAction *actProximo = nullptr;
    QAction *actUltimo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Puts the cursor on the first control of the form.
    void FocarPrimeiroControle();
    // Moves the focus to the button bar so that what is being typed reaches
    // the record; false when a control refused its value and kept the focus.
    bool TirarFocoDoFormulario();

private:
    void ConfigurarAcoes();
    void Acionar(QAction *acao, void (TfrmModDetalhe::*tratador)());
    ClientDataSet &Detalhe() const;
    bool Preparar();
    void ProtegerChave(bool protegida);
    void VerificarCamposObrigatorios();
    void AtualizarLista();
    void Navegar(void (ClientDataSet::*mover)());
    bool TratarTecla(const QKeyEvent &tecla);
    void Finalizar();

    void Confirmar();
    void ConfirmarENovo();
    void Limpar();
    void Desfazer();
    void Excluir();
    void Cancelar();
    void Primeiro();
    void Anterior();
    void Proximo();
    void Ultimo();

    std::unique_ptr<Ui::frmModDetalhe> ui;
    int m_modo = 0;
    QString m_sufixo;
    bool m_modeloPadrao = true;
    ClientDataSet *m_lista = nullptr;
    ClientDataSet *m_detalhe = nullptr;
    bool m_detalheSomenteLeitura = false;
    bool m_tratadorInstalado = false;
    bool m_canceladaNoTratamento = false;
};
