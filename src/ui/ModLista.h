#pragma once

#include "ModBase.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "data/DataSource.h"

#include <memory>

class DataGrid;
class QLabel;
class QMenu;
class SqlQuery;
class TFrameFiltro;

namespace Ui {
class TfrmModLista;
}

// The window from which a register is browsed: the rows of one statement in
// a read-only grid, filtered with the filter frame, ordered by a click on a
// column's title, counted, exported to a spreadsheet, printed as a generic
// report, and opened in a detail window. A concrete list declares its query,
// fields and settings and opens its own detail window (AbrirDetalhe).
class TfrmModLista : public TfrmModBase
{
    Q_OBJECT

public:
    // The modes a detail window is opened in.
    enum Modo { ModoNovo = 1, ModoConsultar = 2, ModoAlterar = 3, ModoExcluir = 4 };

    explicit TfrmModLista(QWidget *parent = nullptr);
    ~TfrmModLista() override;

    // Inside the main window a list opens on most of its area (the main
    // window places child windows at their size hint), never smaller than
    // its contents need.
    QSize sizeHint() const override;

    QString SqlBase() const { return m_sqlBase; }
    bool SqlBaseTemWhere() const { return m_sqlBaseTemWhere; }

    // Runs the filter: the frame's condition spliced into the base statement.
    void Filtrar();
    void LimparFiltro();
    // Re-reads the list with the statement in force, unless changes are pending.
    void AtualizarLista();
    void ExportarExcel();
    // "1 registro", "25 registros"; "Nenhum registro selecionado" for none.
    static QString TextoQuantidade(int registros);

    DataSetProvider dspLista;
    ClientDataSet cdsLista{QStringLiteral("cdsLista")};
    DataSource dtsLista{&cdsLista};

    TFrameFiltro *FrameFiltro1 = nullptr;
    DataGrid *RxDBGridLista = nullptr;
    QLabel *lblQuantidade = nullptr;

    QAction *actNovo = nullptr;
    QAction *actConsultar = nullptr;
    QAction *actAlterar = nullptr;
    QAction *actExcluir = nullptr;
    QAction *actPrimeiro = nullptr;
    QAction *actAnterior = nullptr;
    QAction *actProximo = nullptr;
    QAction *actUltimo = nullptr;
    QAction *actAtualizarLista = nullptr;
    QAction *actEscolherCampos = nullptr;
    QAction *actExportarExcel = nullptr;
    QAction *actRelatorioGenerico = nullptr;
    QAction *actImprimirTela = nullptr;
    QAction *actExibeFiltros = nullptr;
    QAction *actFiltroExec = nullptr;
    QAction *actFiltroLimpar = nullptr;

    QMenu *PopupMenuLista = nullptr;

protected:
    // The creation steps that need the concrete window's query: the base
    // statement is the list's own command text when it has one, else the
    // query's text, which becomes the list's command text.
    void CriarLista(const SqlQuery *ADOQuery);
    void DefinirAbrirAoExibir(bool abrir) { m_abrirAoExibir = abrir; }
    void DefinirCampoFiltroInicial(const QString &campo) { m_campoFiltroInicial = campo; }
    void DefinirCampoOrdemInicial(const QString &campo) { m_campoOrdemInicial = campo; }
    // Hides the record tool bar and the four record actions: a list that
    // only browses.
    void SomenteConsulta();
    // Opens the current row (or a new one) in the concrete window's detail
    // window, in one of the four modes; the base opens nothing.
    virtual void AbrirDetalhe(int modo);

    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A list is closed by its window's close button, not by Escape.
    void keyPressEvent(QKeyEvent *event) override;

    std::unique_ptr<Ui::TfrmModLista> ui;

private:
    void CriarMenuContexto();
    void AbrirLista();
    void ReabrirCom(const QString &comando);
    void OrdenarPorTitulo(int coluna);
    void AtualizarQuantidade();
    void AtualizarAcoes();
    void SelecionarLinhaAtual();
    void DuploClique();
    void Executar(QAction *acao);

    QString m_sqlBase;
    bool m_sqlBaseTemWhere = false;
    bool m_abrirAoExibir = false;
    QString m_campoFiltroInicial;
    QString m_campoOrdemInicial;
    bool m_ordemInicialFeita = false;
};
