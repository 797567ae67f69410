/*
 * Declares a detail window in which the user's choices are written into the plan's dataset, while
 * tabs, locks and enabled actions are derived back from it. The first show runs Preparar once, and
 * m_preparada holds back the refresh methods until then. Confirming passes through the plan's
 * rules before the base class takes over. The private QVariant and bool members keep what the
 * record can't tell: earlier clause types, the loaded segmentation and whether the network
 * question is still open.
 */
#pragma once

#include "ModDetalhe.h"

#include <QVariant>
#include <memory>

class ComboBinder;
class DataGrid;
class DataSource;
class FieldBinder;
class QButtonGroup;
class QLineEdit;
class QToolButton;
namespace Ui {
class frmDPlanoAntigo;
}

// "Plano Antigo": one plan with its three phases — commercial data, clauses
// and age bands; assistance clauses and coverage exclusions; the hospital
// network — edited in memory and written together when confirmed, after the
// plan's rules. The row editors change only the plan's child sets.
class TfrmDPlanoAntigo : public TfrmModDetalhe
{
    Q_OBJECT

public:
    explicit TfrmDPlanoAntigo(QWidget *parent = nullptr);
    ~TfrmDPlanoAntigo() override;

    void CarregarRegistro() override;

    std::unique_ptr<Ui::frmDPlanoAntigo> ui;

    QAction *actClaImpFinancNovo, *actClaImpFinancConsultar, *actClaImpFinancAlterar, *actClaImpFinancExcluir;
    QAction *actClaCobAssistNovo, *actClaCobAssistConsultar, *actClaCobAssistAlterar, *actClaCobAssistExcluir;
    QAction *actClaExclusaoNovo, *actClaExclusaoConsultar, *actClaExclusaoAlterar, *actClaExclusaoExcluir;
    QAction *actExcCobertNovo, *actExcCobertConsultar, *actExcCobertAlterar, *actExcCobertExcluir;
    QAction *actFaixaNovo, *actFaixaAlterar, *actFaixaExcluir;
    QAction *actEstabSelec, *actEstabSelecAll, *actEstabUnselec, *actEstabUnselecAll;

protected:
    void showEvent(QShowEvent *event) override;
    void Confirmar() override;
    void ConfirmarENovo() override;
    void Limpar() override;
    void Desfazer() override;

private:
    // Building the window.
    void LigarCampos();
    void LigarDatas();
    void LigarGrades();
    void CriarAcoes();
    QAction *CriarAcao(const char *nome, QToolButton *botao, const char *icone, const char *dica);
    void PrepararGrade(DataGrid *grade, ClientDataSet &dados, const QStringList &colunas);

    // What the window shows follows the plan.
    bool SomenteLeitura() const;
    void Preparar();
    void AplicarModo();
    void AtualizarAcoes();
    void ExibirDependentes();
    void EscolhaRedeDoRegistro();
    void LimparEscolhaRede();
    void AoMudarDados();
    void MostrarPaginaRede(bool visivel);
    void MostrarPaginaFaixas();
    void TrazerPrimeirasPaginas();
    void CriticarEFocarData();
    void ApagarFaixaVazia();

    // What the user does.
    void DigitarData(QLineEdit *mascara, const char *campo);
    void EscolherSegmentacao();
    void EscolherContratacao();
    void EscolherTipoReajuste();
    void EscolherTipoRescisao();
    void EscolherTipoFaixaEtaria();
    // Item 0 means the plan has a network; any other item means free choice of providers and asks
    // for confirmation first.
    void EscolherRede(int item);
    void AbrirExclusaoCobertura(int modo);
    void MoverEstabelecimentos(bool paraRede, bool todos);
    void ConsultarEstabelecimento(ClientDataSet &lista, DataGrid *grade);

    ClientDataSet &Plano() const;
    void EmEdicao();
    void Gravar(const char *campo, const QVariant &valor);

    FieldBinder *m_codigo = nullptr;
    FieldBinder *m_nome = nullptr;
    FieldBinder *m_reajuste = nullptr;
    FieldBinder *m_rescisao = nullptr;
    FieldBinder *m_faixaEtaria = nullptr;
    ComboBinder *m_modFinanc = nullptr;
    ComboBinder *m_indice = nullptr;
    QButtonGroup *m_grpRede = nullptr;
    DataSource *m_dtsFaixaEtaria = nullptr;

    // The clause type in force before a new choice. ConfirmarTipoClausula receives it beside the
    // field that already holds the new type, so both values are at hand.
    QVariant m_tipoReajusteSalvo;
    QVariant m_tipoRescisaoSalvo;
    QVariant m_tipoFaixaSalvo;
    // Taken by CarregarRegistro when the dataset has a row, and written back by
    // EscolherSegmentacao if the user declines to lose coverage exclusions.
    QVariant m_segmentacaoCarregada;
    // True until the user settles the network question. In a new plan it makes a declined "no
    // network" return to the record's own state instead of selecting the network option.
    bool m_escolhaRedePendente = false;
    // Set on the first show, just before Preparar, and not reset by later shows.
    bool m_preparada = false;
};
