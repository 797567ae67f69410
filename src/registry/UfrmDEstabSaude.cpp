#include "UfrmDEstabSaude.h"

#include "ControlRegistry.h"
#include "DateEditBinder.h"
#include "LineEditBinder.h"
#include "LookupComboBinder.h"
#include "UDmMunicipio.h"
#include "UdmEstabSaude.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "interaction/MyMessageDlg.h"
#include "ui_UfrmDEstabSaude.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Runs the check each time the user leaves the control.
class SaidaDoControle : public QObject
{
public:
    SaidaDoControle(QObject *controle, std::function<void()> conferir)
        : QObject(controle), m_conferir(std::move(conferir))
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_conferir();
        return false;
    }

private:
    std::function<void()> m_conferir;
};

} // namespace

TfrmDEstabSaude::TfrmDEstabSaude(QWidget *parent) : TfrmModDetalhe(parent), ui(std::make_unique<Ui::frmDEstabSaude>())
{
    setObjectName(QStringLiteral("frmDEstabSaude"));
    ui->setupUi(pnlDetalhe);
    setWindowTitle(QStringLiteral("Estabelecimento de Saúde"));
    ClientDataSet &estab = dmEstabSaude->cdsEstabSaude;
    DefinirDataSetDetalhe(&estab);
    ChaveCampo = QStringList{QStringLiteral("id_estab_saude")};

    dmMunicipio->cdsUF.open();
    if (!dmMunicipio->cdsLkpMunicipios.isActive())
        dmMunicipio->cdsLkpMunicipios.open();
    PreencherUFs();

    new LineEditBinder(ui->DBedtCNPJ, dtsDetalhe, QStringLiteral("cd_cnpj_estab_saude"));
    new LineEditBinder(ui->edtRazaoSocial, dtsDetalhe, QStringLiteral("nm_razao_social_estab_saude"));
    new LookupComboBinder(ui->lkpMunicipio, dtsDetalhe, QStringLiteral("codigomunicipio"),
                          &dmMunicipio->cdsLkpMunicipios, QStringLiteral("codigomunicipio"),
                          QStringLiteral("MunicipioUf"));
    // The municipality rule names the lookup field.
    ControlRegistry::registerControl(estab, QStringLiteral("Municipio"), ui->lkpMunicipio);
    new LineEditBinder(ui->edtCNES, dtsDetalhe, QStringLiteral("cd_cnes"));
    new LookupComboBinder(ui->lkpTipoVinculo, dtsDetalhe, QStringLiteral("cd_tipo_estab_saude"),
                          &dmEstabSaude->cdsTipoVinculo, QStringLiteral("codigo"), QStringLiteral("descricao"));
    ui->dteDataInicio->DefinirTituloCalendario(ui->lblDataInicio->text());
    new DateEditBinder(ui->dteDataInicio->Editor(), dtsDetalhe, QStringLiteral("dt_vinculo_oper"));
    m_tipoContratacao = new LookupComboBinder(ui->lkpTipoContratacao, dtsDetalhe,
                                              QStringLiteral("cd_tipo_contrato_estab_saude"),
                                              &dmEstabSaude->cdsTipoContratacao, QStringLiteral("codigo"),
                                              QStringLiteral("descricao"));
    ui->dteDataContrato->DefinirTituloCalendario(ui->lblDataContrato->text());
    m_dataContrato = new DateEditBinder(ui->dteDataContrato->Editor(), dtsDetalhe, QStringLiteral("dt_contrato_oper"));
    // Whatever brings another record or state (undoing, a new record after
    // a save, moving through the list), the contract follows its bond type;
    // after the binders, which connected first, have shown it.
    for (auto sinal : {&DataSource::dataSetChanged, &DataSource::dataSetScrolled, &DataSource::stateChanged})
        connect(dtsDetalhe, sinal, this, [this] { AplicarTipoVinculo(); });

    connect(ui->cmbUF, &QComboBox::activated, this, [this] { EscolherUF(); });
    connect(ui->lkpTipoVinculo, &QComboBox::activated, this, [this] {
        ClientDataSet &estab = dmEstabSaude->cdsEstabSaude;
        if (estab.state() == DataSetState::Edit || estab.state() == DataSetState::Insert)
            estab.fieldByName(QStringLiteral("cd_tipo_estab_saude")).setValue(ui->lkpTipoVinculo->currentData());
        AplicarTipoVinculo();
    });
    // After the base has started the record again.
    connect(actLimpar, &QAction::triggered, this, [this] { SelecionarPrimeiraUF(); });
    ui->DBedtCNPJ->installEventFilter(new SaidaDoControle(ui->DBedtCNPJ, [this] { ConferirCNPJ(); }));
    resize(620, 330);
}

TfrmDEstabSaude::~TfrmDEstabSaude()
{
    // The base's destructor still ends the record, which this window's part,
    // gone by then, must not hear.
    disconnect(dtsDetalhe, nullptr, this, nullptr);
    dmMunicipio->FiltrarUF(QString());
}

void TfrmDEstabSaude::PreencherUFs()
{
    ClientDataSet &ufs = dmMunicipio->cdsUF;
    ui->cmbUF->clear();
    for (int i = 0; i < ufs.recordCount(); ++i)
        ui->cmbUF->addItem(ufs.displayTextAt(ufs.bookmarkAt(i), 0));
}

void TfrmDEstabSaude::SelecionarPrimeiraUF()
{
    ui->cmbUF->setCurrentIndex(ui->cmbUF->count() > 0 ? 0 : -1);
    dmMunicipio->FiltrarUF(ui->cmbUF->currentText());
}

void TfrmDEstabSaude::CarregarRegistro()
{
    TfrmModDetalhe::CarregarRegistro();
    ClientDataSet &estab = dmEstabSaude->cdsEstabSaude;
    if (!estab.isActive() || estab.isEmpty())
        return;
    const QString uf = dmMunicipio->UFDoMunicipio(estab.fieldByName(QStringLiteral("codigomunicipio")).asInteger());
    ui->cmbUF->setCurrentIndex(ui->cmbUF->findText(uf));
    if (Modo() == ModoAlterar)
        dmMunicipio->FiltrarUF(uf);
}

void TfrmDEstabSaude::showEvent(QShowEvent *event)
{
    TfrmModDetalhe::showEvent(event);
    if (m_preparada)
        return;
    m_preparada = true;
    switch (Modo()) {
    case ModoNovo:
        SelecionarPrimeiraUF();
        break;
    case ModoConsultar:
    case ModoExcluir:
        DesabilitarConsulta();
        break;
    case ModoAlterar:
        m_cnpjCarregado = dmEstabSaude->cdsEstabSaude.fieldByName(QStringLiteral("cd_cnpj_estab_saude")).asString();
        break;
    }
    AplicarTipoVinculo();
}

// Viewing and deleting change nothing: every control is closed but the CNPJ
// and the corporate name, which the record being read-only leaves open to
// be read and copied. The state and the municipality, lists that cannot be
// shown read-only, stay closed: choosing a state there would swap the
// municipalities under a record that cannot change.
void TfrmDEstabSaude::DesabilitarConsulta()
{
    for (QWidget *controle : pnlDetalhe->findChildren<QWidget *>()) {
        const bool entrada = qobject_cast<QLineEdit *>(controle) || qobject_cast<QComboBox *>(controle)
                             || qobject_cast<QAbstractButton *>(controle);
        if (entrada && controle != ui->DBedtCNPJ && controle != ui->edtRazaoSocial)
            controle->setEnabled(false);
    }
}

// Choosing a state drops the municipality chosen and offers that state's.
void TfrmDEstabSaude::EscolherUF()
{
    ClientDataSet &estab = dmEstabSaude->cdsEstabSaude;
    if (estab.state() == DataSetState::Edit || estab.state() == DataSetState::Insert)
        estab.fieldByName(QStringLiteral("codigomunicipio")).setValue(QVariant());
    if (ui->cmbUF->currentIndex() >= 0)
        dmMunicipio->FiltrarUF(ui->cmbUF->currentText());
}

void TfrmDEstabSaude::ConferirCNPJ()
{
    if (Modo() != ModoNovo && Modo() != ModoAlterar)
        return;
    // Only leaving for another field of the form: confirming checks the CNPJ
    // again with the save, and cancelling asks only its own question.
    const QWidget *foco = QApplication::focusWidget();
    if (!foco || !pnlDetalhe->isAncestorOf(foco))
        return;
    QString cnpj = ui->DBedtCNPJ->text();
    cnpj.remove(QRegularExpression(QStringLiteral("[./\\-_ ]")));
    if (cnpj.isEmpty() || (Modo() == ModoAlterar && cnpj == m_cnpjCarregado) || !dmEstabSaude->ExisteCNPJ(cnpj))
        return;
    MyMessageDlg(QStringLiteral("CNPJ já cadastrado."), MsgDlgType::Error, MsgDlgBtn::Ok);
    QTimer::singleShot(0, ui->DBedtCNPJ, [edit = ui->DBedtCNPJ] { edit->setFocus(); });
}

// An own establishment has no contracting type or contract date.
void TfrmDEstabSaude::AplicarTipoVinculo()
{
    ClientDataSet &estab = dmEstabSaude->cdsEstabSaude;
    if (!estab.isActive())
        return;
    const bool editando = estab.state() == DataSetState::Edit || estab.state() == DataSetState::Insert;
    const bool proprio =
        estab.fieldByName(QStringLiteral("cd_tipo_estab_saude")).asInteger() == TdmEstabSaude::VinculoProprio;
    if (proprio && editando) {
        for (const QString &nome : {QStringLiteral("cd_tipo_contrato_estab_saude"), QStringLiteral("dt_contrato_oper")})
            if (!estab.fieldByName(nome).isNull())
                estab.fieldByName(nome).setValue(QVariant());
    }
    // Locked, the binders keep them closed through the refreshes to come.
    m_tipoContratacao->setLocked(proprio);
    m_dataContrato->setLocked(proprio);
    ui->dteDataContrato->setEnabled(!proprio);
}
