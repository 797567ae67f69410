/*
 * Edits one age band through three boxes bound to the fields of its row. The base window prepares
 * the row and calls LinhaPreparada, and later changes arrive as signals of dtsDetalhe; both lead
 * to AplicarIdadeInicial, which locks boxes, writes the zero percentage and blanks zeros through
 * EsconderZero. The order in the constructor matters: zero filters, then binders, then the signal
 * connections, so that a zero is blanked after the binder has put it in the box.
 */
#include "UfrmDFaixaEtaria.h"

#include "LineEditBinder.h"
#include "UdmPlanoAntigo.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ui_UfrmDFaixaEtaria.h"

#include <QEvent>
#include <QIntValidator>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

// Empties the box when it is entered holding 0. Installed before the box's
// binder, so that it runs after the binder has shown the value.
class ZeroVazioAoEntrar : public QObject
{
public:
    ZeroVazioAoEntrar(QLineEdit *edit, std::function<void()> esconder) : QObject(edit), m_esconder(std::move(esconder))
    {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_esconder();
        return false;
    }

private:
    std::function<void()> m_esconder;
};

} // namespace

TfrmDFaixaEtaria::TfrmDFaixaEtaria(QWidget *parent)
    : TfrmDLinhaPlano(dmPlanoAntigo->cdsFaixaEtaria, parent), ui(std::make_unique<Ui::frmDFaixaEtaria>())
{
    setObjectName(QStringLiteral("frmDFaixaEtaria"));
    ui->setupUi(pnlDetalhe);
    setWindowTitle(QStringLiteral("Faixa Etária"));
    for (QLineEdit *idade : {ui->edtIdadeInicial, ui->edtIdadeFinal}) {
        idade->setMaxLength(2);
        idade->setValidator(new QIntValidator(0, 99, idade));
    }
    // At most 999,99: three digits, the comma and two decimals.
    ui->edtReajuste->setMaxLength(6);
    ui->edtReajuste->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}(,\\d{0,2})?")), ui->edtReajuste));

    new ZeroVazioAoEntrar(ui->edtIdadeFinal, [this] { EsconderZero(ui->edtIdadeFinal, "nr_idade_final"); });
    new ZeroVazioAoEntrar(ui->edtReajuste, [this] { EsconderZero(ui->edtReajuste, "pc_reajuste"); });
    new LineEditBinder(ui->edtIdadeInicial, dtsDetalhe, QStringLiteral("nr_idade_inicial"));
    new LineEditBinder(ui->edtIdadeFinal, dtsDetalhe, QStringLiteral("nr_idade_final"));
    new LineEditBinder(ui->edtReajuste, dtsDetalhe, QStringLiteral("pc_reajuste"));

    // After the binders, which connected first, have shown the values.
    const auto aplicar = [this] { AplicarIdadeInicial(); };
    connect(dtsDetalhe, &DataSource::recordChanged, this, aplicar);
    connect(dtsDetalhe, &DataSource::dataSetChanged, this, aplicar);
    connect(dtsDetalhe, &DataSource::dataSetScrolled, this, aplicar);
    connect(dtsDetalhe, &DataSource::stateChanged, this, aplicar);
    resize(360, 220);
}

TfrmDFaixaEtaria::~TfrmDFaixaEtaria()
{
    // The data source still speaks while the base window goes.
    disconnect(dtsDetalhe, nullptr, this, nullptr);
}

void TfrmDFaixaEtaria::LinhaPreparada()
{
    AplicarIdadeInicial();
}

QWidget *TfrmDFaixaEtaria::ControleInicial() const
{
    return Linhas().state() == DataSetState::Insert ? ui->edtIdadeFinal : nullptr;
}

// The band starting at age 0 carries no percentage.
void TfrmDFaixaEtaria::AplicarIdadeInicial()
{
    ClientDataSet &faixa = Linhas();
    // Writing the percentage below can make the data source signal again; m_aplicando stops that
    // nested call. An empty set has no band to read, unless one is being inserted.
    if (m_aplicando || !faixa.isActive() || (faixa.isEmpty() && faixa.state() != DataSetState::Insert))
        return;
    QScopedValueRollback<bool> aplicando(m_aplicando, true);
    const bool inicioZero = faixa.fieldByName(QStringLiteral("nr_idade_inicial")).asInteger() == 0;
    ui->edtIdadeInicial->setEnabled(!inicioZero);
    ui->edtReajuste->setEnabled(!inicioZero);
    Field &percentual = faixa.fieldByName(QStringLiteral("pc_reajuste"));
    const bool editando = faixa.state() == DataSetState::Edit || faixa.state() == DataSetState::Insert;
    // Outside edit and insert nothing is written, so viewing a row leaves it unchanged. In edit, a
    // band from age 0 with 12,5 gets 0, a band from age 18 keeps its percentage, and a 0 already
    // there is not written again.
    if (inicioZero && editando && (percentual.isNull() || percentual.asFloat() != 0))
        percentual.setValue(0);
    // A box that has the focus is left alone, or a 0 just typed could vanish under the cursor.
    if (!ui->edtIdadeFinal->hasFocus())
        EsconderZero(ui->edtIdadeFinal, "nr_idade_final");
    if (!ui->edtReajuste->hasFocus())
        EsconderZero(ui->edtReajuste, "pc_reajuste");
}

void TfrmDFaixaEtaria::EsconderZero(QLineEdit *edit, const char *campo)
{
    const Field *f = Linhas().findField(QLatin1String(campo));
    // Text typed by the user is kept: isModified stays true until code sets the box again.
    if (!f || f->isNull() || f->asFloat() != 0 || edit->isModified())
        return;
    // With the signals blocked this changes the display alone, and the field keeps its 0.
    const QSignalBlocker bloqueio(edit);
    edit->clear();
    // QLineEdit counts clear() as an edit; without this reset the next call would take the blank
    // for typed text.
    edit->setModified(false);
}
