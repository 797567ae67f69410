#pragma once

#include "data/FieldDef.h"

#include <QFrame>
#include <memory>

class CaixaData;
class CaixaNumerica;
class ClientDataSet;
class Field;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
namespace Ui {
class FrameFiltro;
}

// The search panel at the top of every list window. The user picks one of
// the list's visible fields and enters a value or a range suited to its
// kind; the frame checks the input and turns it into the text of one SQL
// condition, which the list splices into its statement.
class TFrameFiltro : public QFrame
{
    Q_OBJECT

public:
    explicit TFrameFiltro(QWidget *parent = nullptr);
    ~TFrameFiltro() override;

    // Offers the dataset's visible fields, in field order; none: nothing to choose.
    void DefinirDataSet(ClientDataSet *dataSet);
    // Selects the field of exactly this name as if the user had chosen it;
    // a name no visible field has leaves the selection as it is.
    void SelecionarCampo(const QString &nome);
    // The name last given to SelecionarCampo.
    QString CampoAtual() const { return m_campoAtual; }
    // Checks the date range of a date field, telling the user what is wrong.
    bool ValidarFiltro();
    // The condition for the current input; empty when there is nothing to filter.
    QString MontarCondicao() const;
    // Empties every input; the selected field stays.
    void LimparFiltro();

    void DefinirFuncaoMaiusculas(const QString &nome);
    // d, dd, m, mm, yy, yyyy; other characters are written as they are.
    void DefinirFormatoData(const QString &formato);
    void DefinirDelimitadorData(const QString &delimitador);
    // Date-time fields as a TO_DATE range (on) or as dates (off).
    void DefinirFormaDataHora(bool formaToDate);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QLabel *lblFields;
    QComboBox *CmbBxFields;
    QLineEdit *EdtString;
    QCheckBox *ChcBxMaiuscMinusc;
    QCheckBox *ChcBxQualquerParte;
    QComboBox *cmbOperador;
    CaixaNumerica *RxCalcEdtNumeric;
    CaixaData *DtEdtInicial;
    CaixaData *DtEdtFinal;
    QLabel *LblSeparador;
    // The lookup field's list, created when one is chosen.
    QComboBox *CmbBxLookup = nullptr;

private:
    enum class TipoCampo { Nenhum, Texto, Data, DataHora, Inteiro, Decimal, Lookup };

    static TipoCampo TipoDoCampo(const Field &campo);
    void EscolherCampo();
    void MostrarEditores();
    void CriarLookup(const Field &campo);
    void RemoverLookup();
    void ConferirSaida(CaixaData *caixa, const QString &mensagem);
    QString CondicaoTexto() const;
    QString CondicaoPeriodo() const;
    QString CondicaoLookup() const;
    // The top of the row of editors, under the field list.
    int TopoEditores() const;

    std::unique_ptr<Ui::FrameFiltro> ui;
    ClientDataSet *m_dataSet = nullptr;
    QString m_campoAtual;
    TipoCampo m_tipo = TipoCampo::Nenhum;
    QString m_coluna;
    QString m_operador;
    // The list's field the lookup is bound to, and its type.
    QString m_campoChave;
    FieldType m_tipoChave = FieldType::Unknown;

    QString m_funcaoMaiusculas = QStringLiteral("UPPER");
    QString m_formatoData = QStringLiteral("dd.mm.yyyy");
    QString m_delimitadorData = QStringLiteral("'");
    bool m_formaToDate = true;
};
