#pragma once

#include "EscolhaFases.h"
#include "ModDialogo.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class TdmExportacao;
class TfrmErrosGenericos;
struct RegrasGeracao;

// Generates the submission file and hands it on for transmission: the user
// picks the phases, one confirmation checks every plan, writes the file,
// opens the transmission window, records the phases and deletes the file.
// The window closes after a confirmation, whatever its outcome.
class TfrmDlgGerarArq : public TfrmModDialogo
{
    Q_OBJECT

public:
    // With the registry's modules the program created at start-up.
    explicit TfrmDlgGerarArq(QWidget *parent = nullptr);
    TfrmDlgGerarArq(const RegrasGeracao &regras, QWidget *parent);
    ~TfrmDlgGerarArq() override;

    QGroupBox *grpFases = nullptr;
    QCheckBox *cbxFase1 = nullptr;
    QCheckBox *cbxFase2 = nullptr;
    QCheckBox *cbxFase3 = nullptr;
    QWidget *pnlMensagemGeracao = nullptr;
    QLabel *lblPlanos = nullptr;
    QProgressBar *pgbPlanos = nullptr;
    QLabel *lblCritica = nullptr;
    QProgressBar *pgbCritica = nullptr;

    TdmExportacao &dmExportacao() const { return *m_dm; }
    TfrmErrosGenericos &frmErrosGenericos() const { return *m_erros; }
    // The submission file of the last confirmation (deleted by then).
    QString ArquivoGerado() const { return m_arquivo; }

protected:
    void Confirmar() override;
    void showEvent(QShowEvent *event) override;

private:
    void MontarTela();
    void MostrarFases();
    void Gerar();
    void Transmitir();

    std::unique_ptr<TdmExportacao> m_dm;
    std::unique_ptr<TfrmErrosGenericos> m_erros;
    EscolhaFases m_fases;
    QString m_arquivo;
    bool m_arquivoEscrito = false;
    bool m_executando = false;
};
