/*
 * Turns the user's choice of field and input into the text of one SQL condition. EscolherCampo is
 * the centre: it sets m_tipo and m_coluna from the chosen field, and m_tipo then decides which
 * editors MostrarEditores shows, what ValidarFiltro checks and which condition MontarCondicao
 * builds. A lookup field gets a list of its own, created and deleted with the choice, and is
 * compared through its key field instead of m_coluna. ValidarFiltro should run before
 * MontarCondicao, which reports nothing to the user and does not compare the two dates.
 */
#include "UFrameFiltro.h"

#include "CaixaData.h"
#include "CaixaNumerica.h"
#include "data/ClientDataSet.h"
#include "data/FieldFormat.h"
#include "interaction/MyMessageDlg.h"
#include "ui_UFrameFiltro.h"

#include <algorithm>

namespace {

constexpr int Margem = 6;
// A text field without a size takes as much as a line edit holds.
constexpr int TamanhoLivre = 32767;
// Between the field list and the row of editors, and between the operator and the number.
constexpr int DistanciaEditores = 5;
constexpr int DistanciaNumero = 15;
// From the left edge of the initial date to the "a" and to the final date,
// farther when the font needs wider date boxes, with the same gaps.
constexpr int PosicaoSeparador = 92;
constexpr int PosicaoDataFinal = 102;
constexpr int DistanciaSeparador = 4;

// A text in single quotes, every quote inside it doubled: the only way typed
// text reaches the list's statement, so it can never end the string early.
QString TextoSql(const QString &texto)
{
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + dobrado + QLatin1Char('\'');
}

// The general number format: up to 15 significant digits, "." before the
// decimals, no thousands separators, no trailing zeros.
QString NumeroSql(double valor)
{
    // 1250.5 gives "1250.5" whatever the locale; from 1e15 upwards the 'g' format changes to an
    // exponent.
    return QString::number(valor, 'g', 15);
}

QString DataSql(const QDate &data, const QString &formato)
{
    return formatDateTime(dateTimeValue(data), formato);
}

} // namespace

TFrameFiltro::TFrameFiltro(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::FrameFiltro>())
{
    ui->setupUi(this);
    // The public pointers are short cuts to the form's widgets, which belong to this frame as
    // their parent.
    lblFields = ui->lblFields;
    CmbBxFields = ui->CmbBxFields;
    EdtString = ui->EdtString;
    ChcBxMaiuscMinusc = ui->ChcBxMaiuscMinusc;
    ChcBxQualquerParte = ui->ChcBxQualquerParte;
    cmbOperador = ui->cmbOperador;
    RxCalcEdtNumeric = ui->RxCalcEdtNumeric;
    DtEdtInicial = ui->DtEdtInicial;
    DtEdtFinal = ui->DtEdtFinal;
    LblSeparador = ui->LblSeparador;

    // The rows take the height the font asks for: the label, the field list
    // and, to their right, the check boxes, one above the other.
    const int altura = std::max(CmbBxFields->sizeHint().height(), EdtString->sizeHint().height());
    lblFields->adjustSize();
    CmbBxFields->setGeometry(Margem + lblFields->width() + Margem, Margem, CmbBxFields->width(), altura);
    lblFields->move(Margem, CmbBxFields->y() + (altura - lblFields->height()) / 2);
    // QRect::right() is the last pixel inside the rectangle, so the 1 gives the first one beyond
    // it.
    const int direita = CmbBxFields->geometry().right() + 1 + 2 * Margem;
    // TopoEditores reads the field list's geometry, so the list must have been placed before this
    // loop.
    for (auto [caixa, topo] :
         {std::pair{ChcBxMaiuscMinusc, CmbBxFields->y()}, std::pair{ChcBxQualquerParte, TopoEditores()}}) {
        caixa->adjustSize();
        caixa->move(direita, topo + (altura - caixa->height()) / 2);
    }

    // The operator list and the date boxes as wide as their texts need, at least as the form has them.
    cmbOperador->resize(std::max(cmbOperador->width(), cmbOperador->sizeHint().width()), altura);
    for (CaixaData *caixa : {DtEdtInicial, DtEdtFinal})
        caixa->resize(std::max(caixa->width(), caixa->sizeHint().width()), altura);

    DtEdtInicial->DefinirTituloCalendario(QStringLiteral("Selecione a data inicial"));
    DtEdtFinal->DefinirTituloCalendario(QStringLiteral("Selecione a data final"));
    // activated is sent only for the user's own choices. Code that changes the index has to call
    // EscolherCampo itself, as DefinirDataSet and SelecionarCampo do.
    connect(CmbBxFields, &QComboBox::activated, this, &TFrameFiltro::EscolherCampo);
    // Only the part before the first space goes into the condition: an entry ">= text" would give
    // ">=".
    connect(cmbOperador, &QComboBox::currentTextChanged, this,
            [this](const QString &entrada) { m_operador = entrada.section(QLatin1Char(' '), 0, 0); });
    // After the focus has moved, so that the message does not open in the middle of the move.
    connect(
        DtEdtInicial, &CaixaData::Saiu, this,
        [this] { ConferirSaida(DtEdtInicial, QStringLiteral("Data inicial inválida")); }, Qt::QueuedConnection);
    connect(
        DtEdtFinal, &CaixaData::Saiu, this,
        [this] { ConferirSaida(DtEdtFinal, QStringLiteral("Data final inválida")); }, Qt::QueuedConnection);
    MostrarEditores();
}

// Defined here, where Ui::FrameFiltro is a complete type; the unique_ptr could not delete it from
// the header.
TFrameFiltro::~TFrameFiltro() = default;

void TFrameFiltro::DefinirDataSet(ClientDataSet *dataSet)
{
    // The pointer is kept and not owned: each later choice of a field looks it up in this dataset,
    // which must still exist then.
    m_dataSet = dataSet;
    CmbBxFields->clear();
    if (dataSet) {
        for (int i = 0; i < dataSet->fieldCount(); ++i) {
            const Field &campo = dataSet->field(i);
            // The label is what the user sees; the field name travels as the item's data, and all
            // later searches use it.
            if (campo.isVisible())
                CmbBxFields->addItem(campo.displayLabel(), campo.fieldName());
        }
    }
    // A combo box selects the first item added to it; this takes the choice back, so that no field
    // is active until one is picked.
    CmbBxFields->setCurrentIndex(-1);
    CmbBxFields->setEnabled(dataSet != nullptr);
    EscolherCampo();
}

void TFrameFiltro::SelecionarCampo(const QString &nome)
{
    // Stored before the search, so CampoAtual gives the name back even when no visible field has
    // it.
    m_campoAtual = nome;
    if (nome.isEmpty())
        return;
    const int indice = CmbBxFields->findData(nome, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (indice < 0)
        return;
    CmbBxFields->setCurrentIndex(indice);
    EscolherCampo();
}

TFrameFiltro::TipoCampo TFrameFiltro::TipoDoCampo(const Field &campo)
{
    // Tested before the data type, which a lookup field also has and which would bring up a plain
    // text or number editor.
    if (campo.kind() == FieldKind::Lookup)
        return TipoCampo::Lookup;
    switch (campo.dataType()) {
    case FieldType::String:
    case FieldType::Memo:
        return TipoCampo::Texto;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return TipoCampo::Inteiro;
    case FieldType::Float:
        return TipoCampo::Decimal;
    case FieldType::Date:
        return TipoCampo::Data;
    case FieldType::DateTime:
        return TipoCampo::DataHora;
    default:
        return TipoCampo::Nenhum;
    }
}

void TFrameFiltro::EscolherCampo()
{
    // Everything left from the previous field goes first, so a choice that finds no field ends
    // with no editor and no condition.
    m_operador.clear();
    RemoverLookup();
    m_tipo = TipoCampo::Nenhum;
    m_coluna.clear();
    const Field *campo = m_dataSet && CmbBxFields->currentIndex() >= 0
                             ? m_dataSet->findField(CmbBxFields->currentData().toString())
                             : nullptr;
    if (campo) {
        m_tipo = TipoDoCampo(*campo);
        const QString origem = campo->def().origin.trimmed();
        // An origin "CLI" and a field "NOME" give "CLI.NOME"; without an origin the bare name is
        // used.
        m_coluna = origem.isEmpty() ? campo->fieldName() : origem + QLatin1Char('.') + campo->fieldName();
    }
    MostrarEditores();

    // campo is null only when m_tipo is Nenhum, so the cases below may dereference it.
    switch (m_tipo) {
    case TipoCampo::Texto:
        EdtString->clear();
        EdtString->setMaxLength(campo->size() > 0 ? campo->size() : TamanhoLivre);
        EdtString->setFocus();
        break;
    case TipoCampo::Inteiro:
    case TipoCampo::Decimal: {
        const bool decimal = m_tipo == TipoCampo::Decimal;
        cmbOperador->setCurrentIndex(0);
        // Set by hand because the signal that fills m_operador is silent when the list already
        // stood at its first entry, and m_operador was cleared above.
        m_operador = QStringLiteral("=");
        RxCalcEdtNumeric->DefinirCasasDecimais(decimal ? 2 : 0);
        RxCalcEdtNumeric->DefinirFormatoExibicao(decimal ? QStringLiteral("###,###,##0.00") : QStringLiteral("0"));
        RxCalcEdtNumeric->DefinirBotaoCalculadora(decimal);
        RxCalcEdtNumeric->DefinirValor(0);
        RxCalcEdtNumeric->setFocus();
        break;
    }
    case TipoCampo::Data:
    case TipoCampo::DataHora:
        DtEdtInicial->Limpar();
        DtEdtFinal->Limpar();
        DtEdtInicial->setFocus();
        break;
    case TipoCampo::Lookup:
        CriarLookup(*campo);
        break;
    case TipoCampo::Nenhum:
        break;
    }
}

// The editors share one row and overlap, so only those of the current type may be visible. All are
// placed each time, the hidden ones too, because sizeHint measures them.
void TFrameFiltro::MostrarEditores()
{
    const int esquerda = CmbBxFields->x();
    const int topo = TopoEditores();
    const int altura = CmbBxFields->height();
    const bool texto = m_tipo == TipoCampo::Texto;
    const bool numero = m_tipo == TipoCampo::Inteiro || m_tipo == TipoCampo::Decimal;
    const bool periodo = m_tipo == TipoCampo::Data || m_tipo == TipoCampo::DataHora;

    EdtString->setGeometry(esquerda, topo, CmbBxFields->width(), altura);
    cmbOperador->setGeometry(esquerda, topo, cmbOperador->width(), altura);
    RxCalcEdtNumeric->setGeometry(cmbOperador->geometry().right() + 1 + DistanciaNumero, topo,
                                  RxCalcEdtNumeric->width(), altura);
    DtEdtInicial->setGeometry(esquerda, topo, DtEdtInicial->width(), altura);
    LblSeparador->adjustSize();
    // With a date box 90 wide and a separator 6 wide, the separator goes to max(92, 94) = 94 and
    // the final date to max(102, 94 + 6 + 4) = 104. With a box of 88 or less the fixed 92 and 102
    // hold.
    const int separador = std::max(PosicaoSeparador, DtEdtInicial->width() + DistanciaSeparador);
    LblSeparador->move(esquerda + separador, topo + (altura - LblSeparador->height()) / 2);
    const int dataFinal = std::max(PosicaoDataFinal, separador + LblSeparador->width() + DistanciaSeparador);
    DtEdtFinal->setGeometry(esquerda + dataFinal, topo, DtEdtFinal->width(), altura);

    EdtString->setVisible(texto);
    ChcBxMaiuscMinusc->setVisible(texto);
    ChcBxQualquerParte->setVisible(texto);
    cmbOperador->setVisible(numero);
    RxCalcEdtNumeric->setVisible(numero);
    DtEdtInicial->setVisible(periodo);
    LblSeparador->setVisible(periodo);
    DtEdtFinal->setVisible(periodo);
}

void TFrameFiltro::CriarLookup(const Field &campo)
{
    const LookupDef &lookup = campo.def().lookup;
    const Field *chave = m_dataSet->findField(lookup.keyFields);
    // If the dataset lacks the key field, the name comes from the definition and the type stays
    // Unknown, for which CondicaoLookup gives no condition.
    m_campoChave = chave ? chave->fieldName() : lookup.keyFields;
    m_tipoChave = chave ? chave->dataType() : FieldType::Unknown;

    CmbBxLookup = new QComboBox(this);
    CmbBxLookup->setObjectName(QStringLiteral("CmbBxLookup"));
    CmbBxLookup->setGeometry(CmbBxFields->x(), TopoEditores(), CmbBxFields->width(), CmbBxFields->height());
    QPalette branco = CmbBxLookup->palette();
    branco.setColor(QPalette::Base, Qt::white);
    branco.setColor(QPalette::Button, Qt::white);
    CmbBxLookup->setPalette(branco);
    CmbBxLookup->setMaxVisibleItems(20);
    const ClientDataSet *lista = lookup.dataSet;
    const Field *chaveLista = lista ? lista->findField(lookup.lookupKeyFields) : nullptr;
    const Field *resultado = lista ? lista->findField(lookup.resultField) : nullptr;
    // If the list is closed or lacks one of the two fields, the box stays empty and the field
    // filters nothing.
    if (lista && lista->isActive() && chaveLista && resultado) {
        for (int i = 0; i < lista->recordCount(); ++i) {
            const Bookmark linha = lista->bookmarkAt(i);
            // Shows the result field and carries the key as data. The rows are copied once, so
            // later changes in the list appear only when the field is chosen again.
            CmbBxLookup->addItem(lista->displayTextAt(linha, resultado->index()),
                                 lista->valueAt(linha, chaveLista->index()));
        }
    }
    CmbBxLookup->setCurrentIndex(-1);
    // A child created after its parent is on the screen stays hidden until it is shown explicitly.
    CmbBxLookup->show();
}

void TFrameFiltro::RemoverLookup()
{
    delete CmbBxLookup;
    // Reset because CondicaoLookup, LimparFiltro and the next removal all test or delete this
    // pointer.
    CmbBxLookup = nullptr;
    m_campoChave.clear();
    m_tipoChave = FieldType::Unknown;
}

void TFrameFiltro::ConferirSaida(CaixaData *caixa, const QString &mensagem)
{
    // An empty box may be left freely; only text that is not a date is stopped here.
    if (caixa->Vazia() || caixa->Data().isValid())
        return;
    MyMessageDlg(mensagem, MsgDlgType::Error, MsgDlgBtn::Ok);
    // The cursor stays where the date is to be corrected.
    caixa->setFocus(Qt::OtherFocusReason);
}

bool TFrameFiltro::ValidarFiltro()
{
    if (m_tipo != TipoCampo::Data && m_tipo != TipoCampo::DataHora)
        return true;
    // Returns false so that each check can show its message, move the focus and refuse in one
    // statement.
    auto recusar = [](const QString &mensagem, CaixaData *caixa) {
        MyMessageDlg(mensagem, MsgDlgType::Error, MsgDlgBtn::Ok);
        caixa->setFocus();
        return false;
    };
    if (!DtEdtInicial->Data().isValid())
        return recusar(QStringLiteral("Data inicial inválida."), DtEdtInicial);
    if (!DtEdtFinal->Data().isValid())
        return recusar(QStringLiteral("Data final inválida."), DtEdtFinal);
    // Compared only once both dates are known to be valid. Equal dates pass and make a period of
    // one day.
    if (DtEdtFinal->Data() < DtEdtInicial->Data())
        return recusar(QStringLiteral("Período inválido. Data inicial posterior à data final."), DtEdtInicial);
    return true;
}

QString TFrameFiltro::MontarCondicao() const
{
    switch (m_tipo) {
    case TipoCampo::Texto:
        return CondicaoTexto();
    case TipoCampo::Inteiro:
    case TipoCampo::Decimal:
        if (RxCalcEdtNumeric->Vazia())
            return {};
        // For example "CLI.SALDO", ">=" and 1250.5 give "CLI.SALDO>=1250.5".
        return m_coluna + m_operador + NumeroSql(RxCalcEdtNumeric->Valor());
    case TipoCampo::Data:
    case TipoCampo::DataHora:
        return CondicaoPeriodo();
    case TipoCampo::Lookup:
        return CondicaoLookup();
    case TipoCampo::Nenhum:
        break;
    }
    return {};
}

QString TFrameFiltro::CondicaoTexto() const
{
    // A NUL would end the statement inside its string for the database;
    // it cannot be meant as text to search for.
    QString texto = EdtString->text();
    texto.remove(QChar(0));
    // Trimming serves only this test; spaces around a real text stay in the pattern and count in
    // the search.
    if (texto.trimmed().isEmpty())
        return {};
    const bool maiusculas = ChcBxMaiuscMinusc->isChecked();
    // "Silva" gives UPPER(NOME) LIKE 'SILVA%' with both boxes off, and '%SILVA%' with any part
    // allowed. With case respected it gives NOME LIKE 'Silva%', with no function around the
    // column.
    const QString padrao = (ChcBxQualquerParte->isChecked() ? QStringLiteral("%") : QString())
                           + (maiusculas ? texto : texto.toUpper()) + QLatin1Char('%');
    if (maiusculas)
        return m_coluna + QLatin1String(" LIKE ") + TextoSql(padrao);
    return m_funcaoMaiusculas + QLatin1Char('(') + m_coluna + QLatin1String(") LIKE ") + TextoSql(padrao);
}

QString TFrameFiltro::CondicaoPeriodo() const
{
    const QDate inicial = DtEdtInicial->Data();
    const QDate final = DtEdtFinal->Data();
    if (!inicial.isValid() || !final.isValid())
        return {};
    const QString de = DataSql(inicial, m_formatoData);
    const QString ate = DataSql(final, m_formatoData);
    // The end is the last second of the final day, so that records from any hour of it are found.
    // m_formatoData must write day, month and four-digit year in that order to match the mask
    // given to TO_DATE.
    if (m_tipo == TipoCampo::DataHora && m_formaToDate)
        return m_coluna + QLatin1String(" BETWEEN TO_DATE('") + de
               + QLatin1String(" 00:00:00', 'DD/MM/YYYY HH24:MI:SS')") + QLatin1String(" AND     TO_DATE('") + ate
               + QLatin1String(" 23:59:59', 'DD/MM/YYYY HH24:MI:SS')");
    // Date fields come here, and date-time fields when m_formaToDate is off; the limits then carry
    // no time of day.
    return m_coluna + QLatin1String(" BETWEEN ") + m_delimitadorData + de + m_delimitadorData + QLatin1String(" AND ")
           + m_delimitadorData + ate + m_delimitadorData;
}

QString TFrameFiltro::CondicaoLookup() const
{
    if (!CmbBxLookup || CmbBxLookup->currentIndex() < 0)
        return {};
    const QVariant chave = CmbBxLookup->currentData();
    // The key's type decides the quoting: a text key A1 gives CODIGO = 'A1', a numeric key 7 gives
    // CODIGO = 7. A key of another type gives no condition.
    if (isTextType(m_tipoChave))
        return m_campoChave + QLatin1String(" = ") + TextoSql(chave.toString());
    if (isNumericType(m_tipoChave))
        return m_campoChave + QLatin1String(" = ") + NumeroSql(chave.toDouble());
    return {};
}

void TFrameFiltro::LimparFiltro()
{
    // The inputs of every type are emptied, not just the visible ones. The column and the operator
    // stay, so the same field can be searched again at once.
    DtEdtInicial->Limpar();
    DtEdtFinal->Limpar();
    EdtString->clear();
    RxCalcEdtNumeric->Limpar();
    ChcBxMaiuscMinusc->setChecked(false);
    ChcBxQualquerParte->setChecked(false);
    if (CmbBxLookup)
        CmbBxLookup->setCurrentIndex(-1);
}

void TFrameFiltro::DefinirFuncaoMaiusculas(const QString &nome)
{
    // The function must turn text into capitals, because CondicaoTexto compares its result with a
    // pattern already in capitals.
    m_funcaoMaiusculas = nome.toUpper();
}

void TFrameFiltro::DefinirFormatoData(const QString &formato)
{
    m_formatoData = formato;
}

void TFrameFiltro::DefinirDelimitadorData(const QString &delimitador)
{
    m_delimitadorData = delimitador;
}

void TFrameFiltro::DefinirFormaDataHora(bool formaToDate)
{
    m_formaToDate = formaToDate;
}

int TFrameFiltro::TopoEditores() const
{
    // Follows the field list's current geometry, so it is meaningful only after the constructor
    // has placed that list.
    return CmbBxFields->geometry().bottom() + 1 + DistanciaEditores;
}

QSize TFrameFiltro::sizeHint() const
{
    QRect area;
    // Hidden editors count as well, so the frame keeps its size when the field's type changes. The
    // lookup list needs no entry: it takes the same place as EdtString.
    for (const QWidget *controle : std::initializer_list<const QWidget *>{
             lblFields, CmbBxFields, EdtString, ChcBxMaiuscMinusc, ChcBxQualquerParte, cmbOperador, RxCalcEdtNumeric,
             DtEdtInicial, LblSeparador, DtEdtFinal})
        area |= controle->geometry();
    return {area.right() + 1 + Margem, area.bottom() + 1 + Margem};
}

QSize TFrameFiltro::minimumSizeHint() const
{
    // Keeps a layout from squeezing the frame until its fixed-position editors are cut off.
    return sizeHint();
}
