/*
 * Collects the print options for a report on one plan or on all of them, then builds the report
 * from the dataset of TdmPlanoAntigo. With a plan id, the plan is loaded at the first show;
 * without one, the plans are opened at confirmation, in the chosen order. The data module is
 * shared state: the constructor turns its list loading off, and done turns it on again, closes the
 * dataset and clears its order. Changes to either end of that pair must keep the other in step.
 */
#include "UfrmDlgRelatorioPlanoAntigo.h"

#include "UdmPlanoAntigo.h"
#include "UqrpPlanoAntigo.h"
#include "TratamentoErros.h"
#include "data/Field.h"
#include "interaction/MyMessageDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

// Blocks until the dialog closes. An empty idPlano means all plans. The global dmPlanoAntigo is
// dereferenced, so it must already exist.
void TfrmDlgRelatorioPlanoAntigo::Executar(std::optional<int> idPlano, QWidget *parent)
{
    TfrmDlgRelatorioPlanoAntigo dialogo(*dmPlanoAntigo, idPlano, parent);
    dialogo.exec();
}

TfrmDlgRelatorioPlanoAntigo::TfrmDlgRelatorioPlanoAntigo(TdmPlanoAntigo &dm, std::optional<int> idPlano, QWidget *parent)
    : TfrmModDlgRelatorio(parent), m_dm(dm), m_idPlano(idPlano)
{
    setObjectName(QStringLiteral("frmDlgRelatorioPlanoAntigo"));
    setWindowTitle(QStringLiteral("Relatório de Planos Antigos"));

    auto *opcoes = new QVBoxLayout(pnlOpcoes);
    auto *plano = new QHBoxLayout;
    auto *rotuloPlano = new QLabel(QStringLiteral("Plano:"), pnlOpcoes);
    QFont negrito = rotuloPlano->font();
    negrito.setBold(true);
    rotuloPlano->setFont(negrito);
    // For a single plan the label stays empty until showEvent has loaded the plan's code and name.
    lblPlano = new QLabel(m_idPlano ? QString() : QStringLiteral("TODOS"), pnlOpcoes);
    lblPlano->setObjectName(QStringLiteral("lblPlano"));
    plano->addWidget(rotuloPlano);
    plano->addWidget(lblPlano, 1);
    opcoes->addLayout(plano);

    auto *rotuloOpcoes = new QLabel(QStringLiteral("Opções de impressão:"), pnlOpcoes);
    rotuloOpcoes->setFont(negrito);
    opcoes->addWidget(rotuloOpcoes);
    ckFase1 = Caixa(opcoes, "ckFase1", QStringLiteral("Econômico-Financeiro (Fase1)"), false);
    ckFase1A = Caixa(opcoes, "ckFase1A", QStringLiteral("Dados Gerais"), true);
    ckFase1B = Caixa(opcoes, "ckFase1B", QStringLiteral("Cláusulas Financeiras"), true);
    ckFase1C = Caixa(opcoes, "ckFase1C", QStringLiteral("Faixas Etárias"), true);
    ckFase2 = Caixa(opcoes, "ckFase2", QStringLiteral("Assistencial (Fase2)"), false);
    ckFase2A = Caixa(opcoes, "ckFase2A", QStringLiteral("Cláusulas de cobertura assistencial"), true);
    ckFase2B = Caixa(opcoes, "ckFase2B", QStringLiteral("Cláusulas de exclusão"), true);
    ckFase2C = Caixa(opcoes, "ckFase2C", QStringLiteral("Exclusões de cobertura"), true);
    ckFase3 = Caixa(opcoes, "ckFase3", QStringLiteral("Rede Hospitalar (Fase3)"), false);
    // The links need the boxes to exist already, as the pointers are copied. Phase 3 has no
    // sections and therefore no link.
    LigarFase(ckFase1, {ckFase1A, ckFase1B, ckFase1C});
    LigarFase(ckFase2, {ckFase2A, ckFase2B, ckFase2C});

    rgOrdenacao = new QGroupBox(QStringLiteral(" ordenação "), pnlOpcoes);
    rgOrdenacao->setObjectName(QStringLiteral("rgOrdenacao"));
    rbCodigoPlano = new QRadioButton(QStringLiteral("código do plano"), rgOrdenacao);
    rbCodigoPlano->setObjectName(QStringLiteral("rbCodigoPlano"));
    rbCodigoPlano->setChecked(true);
    rbNomePlano = new QRadioButton(QStringLiteral("nome do plano"), rgOrdenacao);
    rbNomePlano->setObjectName(QStringLiteral("rbNomePlano"));
    auto *ordem = new QHBoxLayout(rgOrdenacao);
    ordem->addWidget(rbCodigoPlano);
    ordem->addWidget(rbNomePlano);
    ordem->addStretch(1);
    // Ordering has no meaning for a single plan, so the choice is hidden and Confirmar does not
    // read it.
    rgOrdenacao->setVisible(!m_idPlano);
    opcoes->addWidget(rgOrdenacao);
    opcoes->addStretch(1);

    // Stays off while the dialog is in use; done switches it back on.
    m_dm.DefinirCarregarListas(false);
}

// Creates a ticked box on a row of its own; a section is indented by 24 pixels to stand under its
// phase.
QCheckBox *TfrmDlgRelatorioPlanoAntigo::Caixa(QVBoxLayout *opcoes, const char *nome, const QString &legenda,
                                              bool secao)
{
    auto *caixa = new QCheckBox(legenda, pnlOpcoes);
    caixa->setObjectName(QLatin1String(nome));
    caixa->setChecked(true);
    auto *linha = new QHBoxLayout;
    if (secao)
        linha->addSpacing(24);
    linha->addWidget(caixa, 1);
    opcoes->addLayout(linha);
    return caixa;
}

// The two directions use different signals so that they do not chase each other. The phase reacts
// to clicked, which setChecked does not emit, while the sections react to toggled, which it does.
// Unticking ckFase1A and ckFase1B leaves ckFase1 ticked; unticking ckFase1C as well clears it.
void TfrmDlgRelatorioPlanoAntigo::LigarFase(QCheckBox *fase, std::initializer_list<QCheckBox *> secoes)
{
    // The lambdas outlive this call, but the array behind an initializer_list does not, so they
    // capture a QList copy.
    const QList<QCheckBox *> lista(secoes);
    // A click on the phase gives its sections its own state.
    connect(fase, &QCheckBox::clicked, this, [fase, lista] {
        for (QCheckBox *secao : lista)
            secao->setChecked(fase->isChecked());
    });
    // A ticked section ticks its phase; the phase goes when its last section does.
    for (QCheckBox *secao : lista)
        connect(secao, &QCheckBox::toggled, this, [fase, lista](bool marcada) {
            if (marcada)
                fase->setChecked(true);
            else if (std::none_of(lista.begin(), lista.end(), [](QCheckBox *c) { return c->isChecked(); }))
                fase->setChecked(false);
        });
}

OpcoesRelatorioPlano TfrmDlgRelatorioPlanoAntigo::Opcoes() const
{
    // Designated initializers must follow the declaration order of the struct's fields, so a new
    // option has to take the same place here as there.
    return {.ckFase1 = ckFase1->isChecked(),
            .ckFase1A = ckFase1A->isChecked(),
            .ckFase1B = ckFase1B->isChecked(),
            .ckFase1C = ckFase1C->isChecked(),
            .ckFase2 = ckFase2->isChecked(),
            .ckFase2A = ckFase2A->isChecked(),
            .ckFase2B = ckFase2B->isChecked(),
            .ckFase2C = ckFase2C->isChecked(),
            .ckFase3 = ckFase3->isChecked()};
}

void TfrmDlgRelatorioPlanoAntigo::showEvent(QShowEvent *event)
{
    TfrmModDlgRelatorio::showEvent(event);
    // Show events can come more than once, for example when a minimised window is restored, and
    // the plan is loaded only at the first. The flag is set before the loading, so a failed
    // attempt is not repeated at the next show.
    if (m_carregado || !m_idPlano)
        return;
    m_carregado = true;
    ExecutarAcao([this] {
        AbrirPlanoRelatorio(m_dm, *m_idPlano);
        const ClientDataSet &plano = m_dm.cdsPlanoAntigo;
        // Code 123 with the name Ouro is shown as "123 - Ouro".
        lblPlano->setText(plano.fieldByName(QStringLiteral("cd_plano_oper")).asString() + QStringLiteral(" - ")
                          + plano.fieldByName(QStringLiteral("nm_comercial_plano")).asString());
    });
}

void TfrmDlgRelatorioPlanoAntigo::Confirmar()
{
    const OpcoesRelatorioPlano opcoes = Opcoes();
    // A single plan was already opened by showEvent. All plans are opened anew at each
    // confirmation, because the options and the order may have changed since the last one. If the
    // opening returns false, no report is issued.
    if (!m_idPlano) {
        const OrdemPlanos ordem = rbNomePlano->isChecked() ? OrdemPlanos::Nome : OrdemPlanos::Codigo;
        if (!AbrirPlanosRelatorio(m_dm, opcoes, ordem))
            return;
    }
    TqrpPlanoAntigo relatorio(m_dm, opcoes);
    EmitirRelatorio(relatorio);
}

void TfrmDlgRelatorioPlanoAntigo::done(int resultado)
{
    // QDialog sends both accept and reject through done, so the module is restored whichever way
    // the dialog ends. The flag keeps a repeated call from closing the shared dataset a second
    // time.
    if (!m_encerrado) {
        m_encerrado = true;
        m_dm.DefinirCarregarListas(true);
        m_dm.cdsPlanoAntigo.close();
        // Removes the report's order so that the next user of the dataset does not inherit it.
        m_dm.cdsPlanoAntigo.setIndexFieldNames(QString());
    }
    TfrmModDlgRelatorio::done(resultado);
}
