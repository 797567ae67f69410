#pragma once

#include "ModDialogo.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"

#include <memory>

class DataGrid;
class TfrmErrosGenericos;
namespace Ui {
class TfrmDlgPlanoEstabSaude;
}

// "Cadastramento de rede hospitalar em lote": every plan chosen is linked to
// every establishment chosen, and the links are written at once. Plans
// without a network and pairs already linked are reported in the error list.
class TfrmDlgPlanoEstabSaude : public TfrmModDialogo
{
    Q_OBJECT

public:
    explicit TfrmDlgPlanoEstabSaude(QWidget *parent = nullptr);
    ~TfrmDlgPlanoEstabSaude() override;

    ClientDataSet cdsPlanoDisp{QStringLiteral("cdsPlanoDisp")};
    ClientDataSet cdsPlanoSel{QStringLiteral("cdsPlanoSel")};
    ClientDataSet cdsEstabDisp{QStringLiteral("cdsEstabDisp")};
    ClientDataSet cdsEstabSel{QStringLiteral("cdsEstabSel")};

    DataGrid *grdPlanoDisp = nullptr;
    DataGrid *grdPlanoSel = nullptr;
    DataGrid *grdEstabDisp = nullptr;
    DataGrid *grdEstabSel = nullptr;

    QAction *actPlanoSelec = nullptr;
    QAction *actPlanoUnSelec = nullptr;
    QAction *actPlanoSelecAll = nullptr;
    QAction *actPlanoUnselecAll = nullptr;
    QAction *actEstabSelec = nullptr;
    QAction *actEstabUnSelec = nullptr;
    QAction *actEstabSelecAll = nullptr;
    QAction *actEstabUnselecAll = nullptr;

    // The dialog's own error list, destroyed with it.
    TfrmErrosGenericos *frmErros = nullptr;

protected:
    void Confirmar() override;

private:
    void CriarListas();
    void PrepararGrade(DataGrid *grade, DataSource &fonte);
    QAction *CriarAcao(const char *nome, const char *icone, const char *dica);
    void Mover(ClientDataSet &origem, DataGrid *gradeOrigem, ClientDataSet &destino, bool todos);
    void SelecionarPlanos();
    void ConsultarEstabelecimento(ClientDataSet &lista, DataGrid *grade);
    void ConsultarPlano(ClientDataSet &lista, DataGrid *grade);
    void Vincular();

    std::unique_ptr<Ui::TfrmDlgPlanoEstabSaude> ui;
    DataSource dtsPlanoDisp{&cdsPlanoDisp};
    DataSource dtsPlanoSel{&cdsPlanoSel};
    DataSource dtsEstabDisp{&cdsEstabDisp};
    DataSource dtsEstabSel{&cdsEstabSel};
};
