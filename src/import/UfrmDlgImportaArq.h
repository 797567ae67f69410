#pragma once

#include "ExibicaoImportacao.h"
#include "ImportacaoArquivo.h"
#include "ModDialogo.h"

#include <QElapsedTimer>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class TfrmErrosGenericos;

// "Importação de arquivos": the user picks the phase and the .dux file and
// confirms; the import runs with its progress shown here and its findings
// in the window's own error list. The main window asks it for exclusive use
// of the database before showing it; shared use comes back when it goes.
class TfrmDlgImportaArq : public TfrmModDialogo, private ExibicaoImportacao
{
    Q_OBJECT

public:
    explicit TfrmDlgImportaArq(QWidget *parent = nullptr);
    ~TfrmDlgImportaArq() override;

    // Reopens the database exclusively; no (after telling the user) when
    // another copy of the program has it open.
    bool VerificarAcessoExclusivo();
    // The phase chosen in rgrTipoArq: 1, 2 or 3.
    int FaseEscolhida() const;

    QGroupBox *rgrTipoArq = nullptr;
    QButtonGroup *grpTipoArq = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edtNomeArq = nullptr;
    QToolButton *SpdBtnBuscaArq = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *lblMensagem = nullptr;
    QLabel *lblPorcentagem = nullptr;
    QLabel *lblMensagem1 = nullptr;
    QLabel *lblMensagem2 = nullptr;
    QLabel *imgGravando = nullptr;

    // The window's own error list, destroyed with it.
    TfrmErrosGenericos *frmErros = nullptr;

    // Closes with Cancel, except while an import runs.
    void reject() override;

protected:
    void Confirmar() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void SpdBtnBuscaArqClick();
    void HabilitarControles(bool habilitar);
    // Paints the window now and then while an import runs, not at every line.
    void Pintar(bool agora = false);

    void IniciarLeitura() override;
    void LinhasLidas(int linhasLidas) override;
    void EncerrarLeitura() override;
    void IniciarCarga(const QString &mensagem, int total) override;
    void ProgressoCarga(int posicao, const QString &porcentagem) override;
    void EncerrarCarga() override;
    void PrepararProgresso(bool visivel, int primeiro, int ultimo) override;
    void MostrarProgresso(int total, const QString &prefixo) override;
    void MostrarGravando(bool visivel) override;
    void ImportacaoEncerrada() override;
    void ExibirErros(const QString &titulo, const ListaErros &linhas) override;

    std::unique_ptr<ImportacaoArquivo> m_importacao;
    BarraImportacao m_barra;
    QElapsedTimer m_pintura;
    bool m_exclusivo = false;
};
