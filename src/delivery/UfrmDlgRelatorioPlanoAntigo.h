#pragma once

#include "LinhasPlanoAntigo.h"
#include "ModDlgRelatorio.h"

#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class TdmPlanoAntigo;

// The plan report's dialog: which plan (one, or "TODOS"), which sections of
// each phase, and for all plans their order. Confirming previews or prints
// the report and leaves the dialog open for another printing.
//
// Entries: TfrmDlgRelatorioPlanoAntigo::Executar(idPlano) from the plan
// list's report action, with the id_plano_antigo of the plan under the
// cursor; Executar() from the main menu, for all plans.
class TfrmDlgRelatorioPlanoAntigo : public TfrmModDlgRelatorio
{
    Q_OBJECT

public:
    // Opens the dialog modally over the program's plan data module and
    // returns when it is closed.
    static void Executar(std::optional<int> idPlano = std::nullopt, QWidget *parent = nullptr);

    // While it lives, the data module does not load the lists only the plan
    // window uses; closing it loads them again and closes the plans.
    TfrmDlgRelatorioPlanoAntigo(TdmPlanoAntigo &dm, std::optional<int> idPlano, QWidget *parent = nullptr);

    QLabel *lblPlano = nullptr;
    QCheckBox *ckFase1 = nullptr;
    QCheckBox *ckFase1A = nullptr;
    QCheckBox *ckFase1B = nullptr;
    QCheckBox *ckFase1C = nullptr;
    QCheckBox *ckFase2 = nullptr;
    QCheckBox *ckFase2A = nullptr;
    QCheckBox *ckFase2B = nullptr;
    QCheckBox *ckFase2C = nullptr;
    QCheckBox *ckFase3 = nullptr;
    QGroupBox *rgOrdenacao = nullptr;
    QRadioButton *rbCodigoPlano = nullptr;
    QRadioButton *rbNomePlano = nullptr;

    OpcoesRelatorioPlano Opcoes() const;

    void done(int resultado) override;

protected:
    void Confirmar() override;
    void showEvent(QShowEvent *event) override;

private:
    // A section's box sits under its phase's, set in.
    QCheckBox *Caixa(QVBoxLayout *opcoes, const char *nome, const QString &legenda, bool secao);
    void LigarFase(QCheckBox *fase, std::initializer_list<QCheckBox *> secoes);

    TdmPlanoAntigo &m_dm;
    std::optional<int> m_idPlano;
    bool m_carregado = false;
    bool m_encerrado = false;
};
