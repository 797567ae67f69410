/*
 * Drives the filter frame as a user would and compares the SQL condition it builds, the messages
 * it shows and the place of its editors. A test selects a field, fills the editors that belong to
 * it and then asks for the condition or the validation. The first fixture needs only field
 * definitions and two small lookup lists in memory; the second puts the condition into a real
 * query on a copy of the delivered database and checks which rows come back. Messages land in the
 * global TestPresenter, which has to be reset before they are counted, and the focus checks need a
 * shown, active window.
 */
#include "BancoTeste.h"
#include "CaixaData.h"
#include "CaixaNumerica.h"
#include "CalculadoraPopup.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UFrameFiltro.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Values go in by position, so a row lists them in the order the fields were added. The fields
// must exist before the call, and a row shorter than the field list leaves the remaining ones
// unset.
void preencher(ClientDataSet &ds, const QList<QVariantList> &linhas)
{
    ds.createDataSet();
    for (const QVariantList &linha : linhas) {
        ds.append();
        for (int i = 0; i < linha.size(); ++i)
            ds.field(i).setValue(linha.at(i));
        ds.post();
    }
    ds.mergeChangeLog();
}

// Types into a date box from its first position, as a user does.
void digitarData(CaixaData *caixa, const QString &digitos)
{
    // The digits come as day, month and year without separators: "01022004" is 1 February 2004.
    // Empty digits just leave the box empty, which the tests use to clear it.
    caixa->Editor()->clear();
    caixa->Editor()->setCursorPosition(0);
    QTest::keyClicks(caixa->Editor(), digitos);
}

// Types into a number box that has the focus, over what it shows.
void digitarNumero(CaixaNumerica *caixa, const QString &texto)
{
    // The focus comes first because the box rewrites its text on receiving it ("1.234.567,50"
    // becomes "1234567,50"). Selecting afterwards lets the first key replace whatever is shown.
    caixa->Editor()->setFocus();
    caixa->Editor()->selectAll();
    QTest::keyClicks(caixa->Editor(), texto);
}

QStringList textos(const QComboBox *lista)
{
    QStringList saida;
    for (int i = 0; i < lista->count(); ++i)
        saida << lista->itemText(i);
    return saida;
}

// A plan-like list with a field of every kind and two lookups (numeric and
// text key), in a shown frame.
class FrameFiltroTest : public ::testing::Test
{
protected:
    // The lookup lists are filled before cdsLista gets the fields that point to them, and the
    // frame receives cdsLista once all its fields exist. cdsLista stays without rows, since the
    // conditions come from the field definitions and the input alone.
    void SetUp() override
    {
        TestPresenter::global().reset();
        cdsSegmentacao.addField({.name = QStringLiteral("id_tipo_segm"), .type = FieldType::Integer});
        cdsSegmentacao.addField({.name = QStringLiteral("de_tipo_segm"), .type = FieldType::String, .size = 40});
        preencher(cdsSegmentacao, {{1, QStringLiteral("Ambulatorial")}, {2, QStringLiteral("Hospitalar")},
                                   {3, QStringLiteral("Odontológico")}});
        cdsEstados.addField({.name = QStringLiteral("sg_uf"), .type = FieldType::String, .size = 2});
        cdsEstados.addField({.name = QStringLiteral("nm_uf"), .type = FieldType::String, .size = 40});
        preencher(cdsEstados, {{QStringLiteral("RJ"), QStringLiteral("Rio de Janeiro")},
                               {QStringLiteral("SP"), QStringLiteral("São Paulo")}});

        auto campo = [this](FieldDef def) { cdsLista.addField(def); };
        // Hidden fields must not be offered in the field list nor be selectable by name. This one
        // comes first, so the first label shown belongs to the second field.
        campo({.name = QStringLiteral("id_plano_antigo"), .type = FieldType::Integer, .visible = false});
        campo({.name = QStringLiteral("nm_comercial_plano"), .type = FieldType::String, .size = 60,
               .displayLabel = QStringLiteral("Nome do Plano")});
        campo({.name = QStringLiteral("nr_vidas"), .type = FieldType::SmallInt, .displayLabel = QStringLiteral("Vidas")});
        campo({.name = QStringLiteral("vl_mensal"), .type = FieldType::Float, .displayLabel = QStringLiteral("Mensalidade")});
        campo({.name = QStringLiteral("dt_contrato"), .type = FieldType::Date, .displayLabel = QStringLiteral("Contrato")});
        campo({.name = QStringLiteral("dt_vinculo_oper"), .type = FieldType::DateTime,
               .displayLabel = QStringLiteral("Início do serviço")});
        campo({.name = QStringLiteral("lg_novo"), .type = FieldType::Boolean, .displayLabel = QStringLiteral("Novo")});
        campo({.name = QStringLiteral("id_tipo_segm"), .type = FieldType::Integer, .visible = false});
        campo({.name = QStringLiteral("LkpSegmentacao"), .type = FieldType::String, .kind = FieldKind::Lookup,
               .displayLabel = QStringLiteral("Segmentação"),
               .lookup = {&cdsSegmentacao, QStringLiteral("id_tipo_segm"), QStringLiteral("id_tipo_segm"),
                          QStringLiteral("de_tipo_segm")}});
        // The hidden key behind LkpEstado. Its name differs from sg_uf in the lookup list, so the
        // expected condition uf = 'SP' shows that the frame names the column of the filtered list
        // and not the one of the lookup.
        campo({.name = QStringLiteral("uf"), .type = FieldType::String, .size = 2, .visible = false});
        campo({.name = QStringLiteral("LkpEstado"), .type = FieldType::String, .kind = FieldKind::Lookup,
               .displayLabel = QStringLiteral("Estado"),
               .lookup = {&cdsEstados, QStringLiteral("uf"), QStringLiteral("sg_uf"), QStringLiteral("nm_uf")}});
        // The origin has blanks around it and the expected column is EST.nm_razao_social, so the
        // frame has to trim it. The memo type also shows that such a field is filtered as text.
        campo({.name = QStringLiteral("nm_razao_social"), .origin = QStringLiteral("  EST "), .type = FieldType::Memo,
               .displayLabel = QStringLiteral("Razão Social")});
        cdsLista.createDataSet();

        frame.DefinirDataSet(&cdsLista);
        // Given in small letters, while the conditions expected below have UCASE: the frame puts
        // the function name in capitals.
        frame.DefinirFuncaoMaiusculas(QStringLiteral("ucase"));
        frame.resize(frame.sizeHint());
        // isVisible() and hasFocus() are true only inside a shown, active window, so without these
        // steps the checks of editors and cursor would fail.
        frame.show();
        QApplication::setActiveWindow(&frame);
    }

    // Selects the field whose label the list shows, as a user does with the keyboard.
    void escolher(const QString &rotulo)
    {
        // An ASSERT here leaves only this helper, not the test that called it, so the test goes on
        // with the former field after a failure.
        const int alvo = frame.CmbBxFields->findText(rotulo);
        ASSERT_GE(alvo, 0) << rotulo.toStdString();
        // Starts on a neighbour so that one arrow key lands on the target: for index 3 it sets 2
        // and presses Down, for index 0 it sets 1 and presses Up. A key press makes the combo box
        // report a user's choice, which setCurrentIndex alone does not.
        frame.CmbBxFields->setCurrentIndex(alvo == 0 ? 1 : alvo - 1);
        QTest::keyClick(frame.CmbBxFields, alvo == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(frame.CmbBxFields->currentIndex(), alvo);
    }

    int esquerda() const { return frame.CmbBxFields->x(); }
    // QRect::bottom() is the last row inside the widget, hence the 1; the editors start 5 pixels
    // below it. A list at y 20 and 24 high has its bottom at 43 and the editors at 49.
    int topoEditores() const { return frame.CmbBxFields->geometry().bottom() + 1 + 5; }

    // The order matters: cdsLista points to the two lookup lists and the frame to cdsLista.
    // Members are destroyed in reverse, so each goes before what it points to.
    ClientDataSet cdsSegmentacao{QStringLiteral("cdsSegmentacao")};
    ClientDataSet cdsEstados{QStringLiteral("cdsEstados")};
    ClientDataSet cdsLista{QStringLiteral("cdsLista")};
    TFrameFiltro frame;
};

} // namespace

// Each case gets a frame of its own, so a setting such as the date format cannot leak into the
// next. The steps are settings, field, input, condition.
TEST_F(FrameFiltroTest, TheConditionFollowsTheKindOfFieldTheInputAndTheSettings)
{
    // The inner lambda runs long after this one has returned, so it captures by copy. The copied
    // pointers stay valid because they point to string literals.
    auto texto = [](const char *valor, bool qualquerParte, bool maiusculas) {
        return [=](TFrameFiltro &f) {
            f.EdtString->setText(QString::fromUtf8(valor));
            f.ChcBxQualquerParte->setChecked(qualquerParte);
            f.ChcBxMaiuscMinusc->setChecked(maiusculas);
        };
    };
    // operador is a position in the operator list: 0 is =, 1 is >, 2 is <, 3 is >=, 4 is <= and 5
    // is <>.
    auto numero = [](const char *valor, int operador) {
        return [=](TFrameFiltro &f) {
            f.cmbOperador->setCurrentIndex(operador);
            digitarNumero(f.RxCalcEdtNumeric, QString::fromUtf8(valor));
        };
    };
    auto periodo = [](const char *inicial, const char *final) {
        return [=](TFrameFiltro &f) {
            digitarData(f.DtEdtInicial, QString::fromUtf8(inicial));
            digitarData(f.DtEdtFinal, QString::fromUtf8(final));
        };
    };
    // Works only after a lookup field has been selected, because the frame has no CmbBxLookup for
    // other fields.
    auto lookup = [](const char *rotulo) {
        return [=](TFrameFiltro &f) { f.CmbBxLookup->setCurrentText(QString::fromUtf8(rotulo)); };
    };
    // Leaves the editors as the selection set them. For a number this still gives a condition,
    // nr_vidas=0, while a box emptied with Limpar() gives none.
    const auto nada = [](TFrameFiltro &) {};
    struct Caso
    {
        const char *campo;
        std::function<void(TFrameFiltro &)> entrada;
        const char *esperado;
        // Runs before the field is selected. The default does nothing, so most rows of the table
        // leave it out.
        std::function<void(TFrameFiltro &)> ajustes = [](TFrameFiltro &) {};
    };
    // The text cases fix these rules: a quote is doubled (D'Ávila gives 'D''ÁVILA%'), % and _ go
    // through as typed, blanks around a word are kept, and text of blanks alone gives no
    // condition. Numbers typed with a comma come out with a point. A period on a date-and-time
    // field runs to 23:59:59 of the final day, so that the whole day is included.
    const Caso casos[] = {
        {"nm_comercial_plano", texto("Ouro", false, false), "UCASE(nm_comercial_plano) LIKE 'OURO%'"},
        {"nm_comercial_plano", texto("Ouro", true, true), "nm_comercial_plano LIKE '%Ouro%'"},
        {"nm_comercial_plano", texto("Ouro", true, false), "UCASE(nm_comercial_plano) LIKE '%OURO%'"},
        {"nm_comercial_plano", texto("Ouro", false, true), "nm_comercial_plano LIKE 'Ouro%'"},
        {"nm_comercial_plano", texto("D'Ávila", false, false), "UCASE(nm_comercial_plano) LIKE 'D''ÁVILA%'"},
        {"nm_comercial_plano", texto("D'Ávila", true, true), "nm_comercial_plano LIKE '%D''Ávila%'"},
        {"nm_comercial_plano", texto("ação", false, false), "UCASE(nm_comercial_plano) LIKE 'AÇÃO%'"},
        {"nm_comercial_plano", texto("  ouro ", false, false), "UCASE(nm_comercial_plano) LIKE '  OURO %'"},
        {"nm_comercial_plano", texto("50%_a", false, true), "nm_comercial_plano LIKE '50%_a%'"},
        {"nm_comercial_plano", texto("   ", true, false), ""},
        {"nm_comercial_plano", texto("", false, false), ""},
        {"nm_razao_social", texto("Casa", false, false), "UCASE(EST.nm_razao_social) LIKE 'CASA%'"},
        {"nm_comercial_plano", texto("Ouro", false, false), "UPPER(nm_comercial_plano) LIKE 'OURO%'",
         [](TFrameFiltro &f) { f.DefinirFuncaoMaiusculas(QStringLiteral("Upper")); }},
        {"nr_vidas", numero("42", 0), "nr_vidas=42"},
        {"nr_vidas", numero("7", 5), "nr_vidas<>7"},
        {"nr_vidas", numero("-3", 4), "nr_vidas<=-3"},
        {"nr_vidas", nada, "nr_vidas=0"},
        {"nr_vidas", [](TFrameFiltro &f) { f.RxCalcEdtNumeric->Limpar(); }, ""},
        {"vl_mensal", numero("1234,5", 3), "vl_mensal>=1234.5"},
        {"vl_mensal", numero("0,07", 2), "vl_mensal<0.07"},
        {"vl_mensal", numero("1000000", 1), "vl_mensal>1000000"},
        {"dt_contrato", periodo("01022004", "29022004"), "dt_contrato BETWEEN '01.02.2004' AND '29.02.2004'"},
        {"dt_contrato", periodo("01022004", "29022004"), "dt_contrato BETWEEN #1/2/04# AND #29/2/04#",
         [](TFrameFiltro &f) {
             // In this format m is the month, and neither day nor month gets a leading zero: 1
             // February 2004 becomes 1/2/04. The delimiter replaces the quotes around both dates.
             f.DefinirFormatoData(QStringLiteral("d/m/yy"));
             f.DefinirDelimitadorData(QStringLiteral("#"));
         }},
        {"dt_vinculo_oper", periodo("01022004", "29022004"),
         "dt_vinculo_oper BETWEEN TO_DATE('01.02.2004 00:00:00', 'DD/MM/YYYY HH24:MI:SS') AND     "
         "TO_DATE('29.02.2004 23:59:59', 'DD/MM/YYYY HH24:MI:SS')"},
        {"dt_vinculo_oper", periodo("01012004", "31122004"), "dt_vinculo_oper BETWEEN '2004-01-01' AND '2004-12-31'",
         [](TFrameFiltro &f) {
             // With the date-and-time form off, a DateTime field gets the same plain BETWEEN as a
             // Date field, without TO_DATE and without hours.
             f.DefinirFormatoData(QStringLiteral("yyyy-mm-dd"));
             f.DefinirFormaDataHora(false);
         }},
        {"dt_vinculo_oper", periodo("01012004", "31122004"), "dt_vinculo_oper BETWEEN #2004-01-01# AND #2004-12-31#",
         [](TFrameFiltro &f) {
             f.DefinirFormatoData(QStringLiteral("yyyy-mm-dd"));
             f.DefinirDelimitadorData(QStringLiteral("#"));
             f.DefinirFormaDataHora(false);
         }},
        {"dt_contrato", periodo("01022004", ""), ""},
        {"LkpSegmentacao", lookup("Hospitalar"), "id_tipo_segm = 2"},
        {"LkpEstado", lookup("São Paulo"), "uf = 'SP'"},
        {"LkpSegmentacao", nada, ""},
        {"lg_novo", nada, ""},
    };
    for (const Caso &caso : casos) {
        TFrameFiltro f;
        f.DefinirDataSet(&cdsLista);
        f.DefinirFuncaoMaiusculas(QStringLiteral("UCASE"));
        // Has to follow the default function name above, or the case that asks for Upper would be
        // overwritten by UCASE.
        caso.ajustes(f);
        f.show();
        QApplication::setActiveWindow(&f);
        // The field is selected before the input, because selecting it resets its editors and
        // would wipe what was typed.
        f.SelecionarCampo(QString::fromUtf8(caso.campo));
        caso.entrada(f);
        EXPECT_EQ(f.MontarCondicao(), QString::fromUtf8(caso.esperado)) << caso.campo << " → " << caso.esperado;
    }
}

TEST_F(FrameFiltroTest, OffersTheVisibleFieldsByLabelInFieldOrder)
{
    EXPECT_EQ(textos(frame.CmbBxFields),
              (QStringList{QStringLiteral("Nome do Plano"), QStringLiteral("Vidas"), QStringLiteral("Mensalidade"),
                           QStringLiteral("Contrato"), QStringLiteral("Início do serviço"), QStringLiteral("Novo"),
                           QStringLiteral("Segmentação"), QStringLiteral("Estado"), QStringLiteral("Razão Social")}));
    EXPECT_TRUE(frame.CmbBxFields->isEnabled());
    // No field is selected at first, so there is no condition either.
    EXPECT_EQ(frame.CmbBxFields->currentIndex(), -1);
    EXPECT_EQ(frame.CmbBxFields->width(), 300);
    EXPECT_EQ(frame.lblFields->text(), QStringLiteral("Filtrar por..."));
    EXPECT_EQ(frame.MontarCondicao(), QString());

    TFrameFiltro semDados;
    // A null data set is accepted: the field list is then empty and disabled.
    semDados.DefinirDataSet(nullptr);
    EXPECT_FALSE(semDados.CmbBxFields->isEnabled());
    EXPECT_EQ(semDados.CmbBxFields->count(), 0);
}

TEST_F(FrameFiltroTest, SelectingANameNoVisibleFieldHasLeavesTheSelectionAsItIs)
{
    frame.SelecionarCampo(QStringLiteral("nm_comercial_plano"));
    frame.EdtString->setText(QStringLiteral("ouro"));
    // One name that does not exist, one that differs only in case, one of a hidden field and an
    // empty one. The second shows that names are compared with case.
    for (const char *nome : {"campo_inexistente", "NM_COMERCIAL_PLANO", "id_plano_antigo", ""}) {
        frame.SelecionarCampo(QString::fromUtf8(nome));
        // CampoAtual gives back the name asked for even when no field matched; only the field list
        // and the condition stay with the former field.
        EXPECT_EQ(frame.CampoAtual(), QString::fromUtf8(nome));
        EXPECT_EQ(frame.CmbBxFields->currentText(), QStringLiteral("Nome do Plano")) << nome;
        EXPECT_EQ(frame.MontarCondicao(), QStringLiteral("UCASE(nm_comercial_plano) LIKE 'OURO%'")) << nome;
    }
    // Selecting the same field again is choosing it again: the text box starts empty.
    frame.SelecionarCampo(QStringLiteral("nm_comercial_plano"));
    EXPECT_EQ(frame.EdtString->text(), QString());
}

// One frame goes through all kinds of field in turn, so each step also checks that the editors of
// the step before have gone. The order of the steps is part of the test.
TEST_F(FrameFiltroTest, EachKindShowsItsOwnEditorsUnderTheFieldList)
{
    EXPECT_FALSE(frame.EdtString->isVisible());
    EXPECT_FALSE(frame.cmbOperador->isVisible());
    EXPECT_FALSE(frame.DtEdtInicial->isVisible());

    escolher(QStringLiteral("Nome do Plano"));
    EXPECT_TRUE(frame.EdtString->isVisible());
    EXPECT_TRUE(frame.ChcBxMaiuscMinusc->isVisible());
    EXPECT_TRUE(frame.ChcBxQualquerParte->isVisible());
    EXPECT_FALSE(frame.cmbOperador->isVisible());
    EXPECT_EQ(frame.EdtString->geometry().topLeft(), QPoint(esquerda(), topoEditores()));
    EXPECT_EQ(frame.EdtString->width(), 300);
    // The limit is the size of the field, 60 for nm_comercial_plano.
    EXPECT_EQ(frame.EdtString->maxLength(), 60);
    EXPECT_TRUE(frame.EdtString->hasFocus());
    EXPECT_EQ(frame.ChcBxMaiuscMinusc->text(), QStringLiteral("Maiúsculas e minúsculas"));
    EXPECT_EQ(frame.ChcBxMaiuscMinusc->toolTip(), QStringLiteral("Diferenciar maiúsculas e minúsculas"));
    EXPECT_EQ(frame.ChcBxQualquerParte->text(), QStringLiteral("Qualquer parte do registro"));
    EXPECT_EQ(frame.ChcBxQualquerParte->toolTip(), QStringLiteral("Qualquer parte do registro"));
    // Left in the hidden text box on purpose of the next step: the condition for Vidas must be
    // nr_vidas=0, with nothing of this text in it.
    frame.EdtString->setText(QStringLiteral("ouro"));

    escolher(QStringLiteral("Vidas"));
    EXPECT_FALSE(frame.EdtString->isVisible());
    EXPECT_FALSE(frame.ChcBxMaiuscMinusc->isVisible());
    EXPECT_FALSE(frame.ChcBxQualquerParte->isVisible());
    EXPECT_TRUE(frame.cmbOperador->isVisible());
    EXPECT_TRUE(frame.RxCalcEdtNumeric->isVisible());
    EXPECT_EQ(textos(frame.cmbOperador),
              (QStringList{QStringLiteral("=  igual"), QStringLiteral(">  maior"), QStringLiteral("<  menor"),
                           QStringLiteral(">= maior ou igual"), QStringLiteral("<= menor ou igual"),
                           QStringLiteral("<> diferente")}));
    EXPECT_EQ(frame.cmbOperador->currentText(), QStringLiteral("=  igual"));
    EXPECT_EQ(frame.cmbOperador->geometry().topLeft(), QPoint(esquerda(), topoEditores()));
    EXPECT_GE(frame.cmbOperador->width(), frame.cmbOperador->sizeHint().width()) << "the operators are cut";
    // right() is the last column inside the list, so 1 leads just past it and 15 is the gap.
    EXPECT_EQ(frame.RxCalcEdtNumeric->x(), frame.cmbOperador->geometry().right() + 1 + 15);
    // An integer field offers no calculator; the Float field further down does.
    EXPECT_FALSE(frame.RxCalcEdtNumeric->BotaoCalculadora()->isVisible());
    EXPECT_TRUE(frame.RxCalcEdtNumeric->hasFocus());
    EXPECT_EQ(frame.MontarCondicao(), QStringLiteral("nr_vidas=0"));
    // Moves the operator to ">" so that the next step can show it returning to "=" when another
    // field is chosen.
    frame.cmbOperador->setCurrentIndex(1);

    escolher(QStringLiteral("Mensalidade"));
    EXPECT_EQ(frame.cmbOperador->currentText(), QStringLiteral("=  igual"));
    EXPECT_TRUE(frame.RxCalcEdtNumeric->BotaoCalculadora()->isVisible());
    EXPECT_EQ(frame.RxCalcEdtNumeric->BotaoCalculadora()->width(), 20);
    EXPECT_EQ(frame.MontarCondicao(), QStringLiteral("vl_mensal=0"));

    escolher(QStringLiteral("Contrato"));
    EXPECT_FALSE(frame.cmbOperador->isVisible());
    EXPECT_FALSE(frame.RxCalcEdtNumeric->isVisible());
    EXPECT_TRUE(frame.DtEdtInicial->isVisible());
    EXPECT_TRUE(frame.DtEdtFinal->isVisible());
    EXPECT_TRUE(frame.LblSeparador->isVisible());
    EXPECT_EQ(frame.LblSeparador->text(), QStringLiteral("a"));
    EXPECT_EQ(frame.DtEdtInicial->geometry().topLeft(), QPoint(esquerda(), topoEditores()));
    // "a" 92 pixels and the final date 102 pixels from the left edge, or
    // farther when the font needs wider boxes to show a whole date.
    const QFontMetrics metricas(frame.DtEdtInicial->Editor()->font());
    EXPECT_GT(frame.DtEdtInicial->Editor()->width(), metricas.horizontalAdvance(QStringLiteral("00/00/0000")));
    EXPECT_GE(frame.LblSeparador->x(), esquerda() + 92);
    EXPECT_GE(frame.LblSeparador->x(), frame.DtEdtInicial->geometry().right() + 1 + 4);
    EXPECT_GE(frame.DtEdtFinal->x(), esquerda() + 102);
    EXPECT_GE(frame.DtEdtFinal->x(), frame.LblSeparador->geometry().right() + 1 + 4);
    EXPECT_EQ(frame.DtEdtFinal->width(), frame.DtEdtInicial->width());
    EXPECT_TRUE(frame.DtEdtInicial->hasFocus());
    EXPECT_TRUE(frame.DtEdtInicial->Vazia());
    EXPECT_TRUE(frame.DtEdtFinal->Vazia());

    escolher(QStringLiteral("Segmentação"));
    EXPECT_FALSE(frame.DtEdtInicial->isVisible());
    // Stops here when the list is missing, since the lines below use it.
    ASSERT_NE(frame.CmbBxLookup, nullptr);
    EXPECT_TRUE(frame.CmbBxLookup->isVisible());
    EXPECT_EQ(frame.CmbBxLookup->geometry(), QRect(esquerda(), topoEditores(), 300, frame.CmbBxFields->height()));
    EXPECT_EQ(textos(frame.CmbBxLookup),
              (QStringList{QStringLiteral("Ambulatorial"), QStringLiteral("Hospitalar"), QStringLiteral("Odontológico")}));
    EXPECT_EQ(frame.CmbBxLookup->currentIndex(), -1);

    escolher(QStringLiteral("Novo"));
    // The lookup list exists only while a lookup field is selected. Both the pointer and the child
    // of that name must be gone, so code using CmbBxLookup has to expect null.
    EXPECT_EQ(frame.CmbBxLookup, nullptr);
    EXPECT_EQ(frame.findChild<QComboBox *>(QStringLiteral("CmbBxLookup")), nullptr);
    // A Boolean field has no editor at all, and therefore never gives a condition.
    for (QWidget *editor : std::initializer_list<QWidget *>{frame.EdtString, frame.cmbOperador, frame.RxCalcEdtNumeric,
                                                            frame.DtEdtInicial, frame.DtEdtFinal, frame.LblSeparador})
        EXPECT_FALSE(editor->isVisible()) << editor->objectName().toStdString();
    EXPECT_EQ(frame.MontarCondicao(), QString());
}

TEST_F(FrameFiltroTest, DateChecksRefuseTheRangeAndPutTheCursorOnTheDateToFix)
{
    struct Caso
    {
        const char *inicial, *final;
        const char *mensagem; // none: accepted
        bool focoNaFinal;
    };
    // The order of the checks shows in the messages: first the initial date, then the final one,
    // then their order. With both boxes empty only the initial date is named. 2004 is a leap year,
    // so 29022004 is a date and 30022004 is not; "0102" is incomplete and counts as invalid. A
    // period of one day is accepted.
    const Caso casos[] = {
        {"", "29022004", "Data inicial inválida.", false},
        {"31022004", "29022004", "Data inicial inválida.", false},
        {"0102", "29022004", "Data inicial inválida.", false},
        {"01022004", "", "Data final inválida.", true},
        {"01022004", "30022004", "Data final inválida.", true},
        {"", "", "Data inicial inválida.", false},
        {"02022004", "01022004", "Período inválido. Data inicial posterior à data final.", false},
        {"01022004", "01022004", nullptr, false},
        {"28022003", "01032004", nullptr, false},
    };
    for (const char *campo : {"dt_contrato", "dt_vinculo_oper"}) {
        frame.SelecionarCampo(QString::fromUtf8(campo));
        for (const Caso &caso : casos) {
            // Takes the cursor out of the date boxes, so that finding it in one of them afterwards
            // proves that ValidarFiltro put it there.
            frame.CmbBxFields->setFocus();
            digitarData(frame.DtEdtInicial, QString::fromUtf8(caso.inicial));
            digitarData(frame.DtEdtFinal, QString::fromUtf8(caso.final));
            // Moving the focus off a box with a bad date can raise a message of its own. Pending
            // events run first and the record is cleared after them, so only messages from
            // ValidarFiltro are counted.
            QCoreApplication::processEvents();
            TestPresenter::global().reset();
            const bool aceito = frame.ValidarFiltro();
            const auto &mensagens = TestPresenter::global().messages();
            if (!caso.mensagem) {
                EXPECT_TRUE(aceito) << caso.inicial << " a " << caso.final;
                EXPECT_TRUE(mensagens.isEmpty());
                EXPECT_FALSE(frame.MontarCondicao().isEmpty());
                continue;
            }
            EXPECT_FALSE(aceito) << caso.inicial << " a " << caso.final;
            // Must hold before first() is used, which needs a list that is not empty.
            ASSERT_EQ(mensagens.size(), 1);
            EXPECT_EQ(mensagens.first().text, QString::fromUtf8(caso.mensagem));
            EXPECT_EQ(mensagens.first().type, MsgDlgType::Error);
            EXPECT_EQ(mensagens.first().buttons, MsgDlgButtons(MsgDlgBtn::Ok));
            EXPECT_TRUE((caso.focoNaFinal ? frame.DtEdtFinal : frame.DtEdtInicial)->hasFocus())
                << caso.inicial << " a " << caso.final;
        }
    }

    // The period check applies only to date fields; a text field passes even with its box empty.
    frame.SelecionarCampo(QStringLiteral("nm_comercial_plano"));
    TestPresenter::global().reset();
    EXPECT_TRUE(frame.ValidarFiltro());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST_F(FrameFiltroTest, LeavingADateBoxThatHoldsNoCalendarDateSaysSoAndKeepsTheCursorThere)
{
    struct Caso
    {
        const char *digitos;
        const char *mensagemInicial; // none: nothing to say
        const char *mensagemFinal;
    };
    // These texts have no full stop, unlike those of ValidarFiltro, which tells the two checks
    // apart. "1302200" lacks a digit and is treated like the impossible 31022004, while an empty
    // box may be left without a message.
    const Caso casos[] = {
        {"31022004", "Data inicial inválida", "Data final inválida"},
        {"1302200", "Data inicial inválida", "Data final inválida"},
        {"29022004", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    frame.SelecionarCampo(QStringLiteral("dt_contrato"));
    for (const Caso &caso : casos) {
        for (bool final : {false, true}) {
            CaixaData *caixa = final ? frame.DtEdtFinal : frame.DtEdtInicial;
            const char *esperada = final ? caso.mensagemFinal : caso.mensagemInicial;
            // The box needs the focus first, or moving to the field list would not count as
            // leaving it.
            caixa->setFocus();
            digitarData(caixa, QString::fromUtf8(caso.digitos));
            // Clears whatever was recorded up to here, so that the single message expected below
            // comes from leaving the box.
            TestPresenter::global().reset();
            frame.CmbBxFields->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            if (!esperada) {
                EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << caso.digitos;
                continue;
            }
            ASSERT_EQ(TestPresenter::global().messages().size(), 1) << caso.digitos;
            EXPECT_EQ(TestPresenter::global().messages().first().text, QString::fromUtf8(esperada));
            EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
            // The cursor stays to correct the date; an empty box lets it go.
            EXPECT_TRUE(caixa->Editor()->hasFocus()) << caso.digitos;
            // Empties the box that kept the cursor. Otherwise the next round would leave it with
            // the bad date still inside and raise the message again.
            digitarData(caixa, QString());
        }
    }
}

TEST_F(FrameFiltroTest, ClearingEmptiesEveryInputAndKeepsTheField)
{
    frame.SelecionarCampo(QStringLiteral("nm_comercial_plano"));
    frame.EdtString->setText(QStringLiteral("ouro"));
    frame.ChcBxMaiuscMinusc->setChecked(true);
    frame.ChcBxQualquerParte->setChecked(true);
    // Clearing also unticks both boxes but does not deselect the field, so the user can type again
    // straight away.
    frame.LimparFiltro();
    EXPECT_EQ(frame.EdtString->text(), QString());
    EXPECT_FALSE(frame.ChcBxMaiuscMinusc->isChecked());
    EXPECT_FALSE(frame.ChcBxQualquerParte->isChecked());
    EXPECT_EQ(frame.CmbBxFields->currentText(), QStringLiteral("Nome do Plano"));
    EXPECT_EQ(frame.MontarCondicao(), QString());

    frame.SelecionarCampo(QStringLiteral("vl_mensal"));
    digitarNumero(frame.RxCalcEdtNumeric, QStringLiteral("12,5"));
    frame.LimparFiltro();
    // Cleared means empty and not 0: an untouched number box would give vl_mensal=0, this one
    // gives no condition.
    EXPECT_EQ(frame.RxCalcEdtNumeric->Editor()->text(), QString());
    EXPECT_EQ(frame.MontarCondicao(), QString());

    frame.SelecionarCampo(QStringLiteral("dt_contrato"));
    frame.DtEdtInicial->DefinirData(QDate(2004, 2, 1));
    frame.DtEdtFinal->DefinirData(QDate(2004, 2, 29));
    frame.LimparFiltro();
    EXPECT_TRUE(frame.DtEdtInicial->Vazia());
    EXPECT_TRUE(frame.DtEdtFinal->Vazia());
    EXPECT_EQ(frame.MontarCondicao(), QString());

    frame.SelecionarCampo(QStringLiteral("LkpSegmentacao"));
    // Picks Hospitalar; clearing goes back to -1, no entry, rather than to the first one.
    frame.CmbBxLookup->setCurrentIndex(1);
    frame.LimparFiltro();
    EXPECT_EQ(frame.CmbBxLookup->currentIndex(), -1);
    EXPECT_EQ(frame.MontarCondicao(), QString());
    EXPECT_EQ(frame.CmbBxFields->currentText(), QStringLiteral("Segmentação"));
}

TEST_F(FrameFiltroTest, NumberBoxesTakeTheProgramsSeparatorsWhateverTheLocale)
{
    // A default QLocale copies the current default, which the last line of the test puts back. The
    // checks in between are EXPECTs, so a failed one does not skip that.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    frame.SelecionarCampo(QStringLiteral("nr_vidas"));
    // An integer box refuses the comma and keeps the digits, so "1,5" turns into 15.
    digitarNumero(frame.RxCalcEdtNumeric, QStringLiteral("1,5"));
    EXPECT_EQ(frame.RxCalcEdtNumeric->Editor()->text(), QStringLiteral("15"));
    EXPECT_EQ(frame.MontarCondicao(), QStringLiteral("nr_vidas=15"));

    frame.SelecionarCampo(QStringLiteral("vl_mensal"));
    digitarNumero(frame.RxCalcEdtNumeric, QStringLiteral("1234567,5"));
    EXPECT_EQ(frame.MontarCondicao(), QStringLiteral("vl_mensal=1234567.5"));
    // Leaving the box writes the number with thousands points and two decimals; coming back
    // removes the points but keeps the decimals. The condition takes neither form: it has a
    // decimal point and no grouping.
    frame.CmbBxFields->setFocus();
    EXPECT_EQ(frame.RxCalcEdtNumeric->Editor()->text(), QStringLiteral("1.234.567,50"));
    frame.RxCalcEdtNumeric->setFocus();
    EXPECT_EQ(frame.RxCalcEdtNumeric->Editor()->text(), QStringLiteral("1234567,50"));

    // The decimal key of a keypad that gives "." puts the comma; a third decimal is refused.
    digitarNumero(frame.RxCalcEdtNumeric, QStringLiteral("2.755"));
    EXPECT_EQ(frame.RxCalcEdtNumeric->Editor()->text(), QStringLiteral("2,75"));
    EXPECT_EQ(frame.MontarCondicao(), QStringLiteral("vl_mensal=2.75"));
    QLocale::setDefault(antes);
}

TEST_F(FrameFiltroTest, TheCalculatorWorksTheOperationsAndGivesItsResultToTheBox)
{
    frame.SelecionarCampo(QStringLiteral("vl_mensal"));
    // The calculator is looked up after the click, as a child of the number box.
    frame.RxCalcEdtNumeric->BotaoCalculadora()->click();
    auto *calculadora = frame.RxCalcEdtNumeric->findChild<CalculadoraPopup *>();
    ASSERT_NE(calculadora, nullptr);
    EXPECT_EQ(calculadora->Visor(), QStringLiteral("0"));
    // Buttons are found by the sign on their face. The signs for minus, times and division are the
    // typographic ones, so a plain hyphen would not match.
    auto teclar = [&](const QStringList &faces) {
        for (const QString &face : faces)
            calculadora->Botao(face)->click();
    };
    // A division by zero shows Erro, and OK then must neither close the calculator nor pass a
    // value on.
    teclar({QStringLiteral("8"), QStringLiteral("÷"), QStringLiteral("0"), QStringLiteral("=")});
    EXPECT_EQ(calculadora->Visor(), QStringLiteral("Erro"));
    teclar({QStringLiteral("OK")});
    EXPECT_TRUE(calculadora->isVisible()) << "OK closed the calculator on an error";

    // C leaves the error state. Pressing − works out the pending 12,5 × 3 = 37,5 first, and the
    // display then shows the new operand 0,2; = gives 37,5 − 0,2 = 37,3.
    teclar({QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral(","), QStringLiteral("5"),
            QStringLiteral("×"), QStringLiteral("3"), QStringLiteral("−"), QStringLiteral("0"), QStringLiteral(","),
            QStringLiteral("2")});
    EXPECT_EQ(calculadora->Visor(), QStringLiteral("0,2"));
    teclar({QStringLiteral("=")});
    EXPECT_EQ(calculadora->Visor(), QStringLiteral("37,3"));
    // OK finishes the pending sum without a =: 37,3 + 1 = 38,3 goes to the box and reaches the
    // condition as 38.3.
    teclar({QStringLiteral("+"), QStringLiteral("1"), QStringLiteral("OK")});
    EXPECT_FALSE(calculadora->isVisible());
    EXPECT_EQ(frame.MontarCondicao(), QStringLiteral("vl_mensal=38.3"));
}

TEST_F(FrameFiltroTest, TheCalendarsCarryTheirTitlesAndPickTheDate)
{
    frame.SelecionarCampo(QStringLiteral("dt_contrato"));
    for (auto [caixa, titulo] : {std::pair{frame.DtEdtInicial, "Selecione a data inicial"},
                                 std::pair{frame.DtEdtFinal, "Selecione a data final"}}) {
        caixa->BotaoCalendario()->click();
        auto *calendario = caixa->findChild<QCalendarWidget *>(QStringLiteral("calendario"));
        ASSERT_NE(calendario, nullptr);
        EXPECT_EQ(caixa->findChild<QLabel *>(QStringLiteral("lblTitulo"))->text(), QString::fromUtf8(titulo));
        calendario->setSelectedDate(QDate(2004, 2, 29));
        // The key goes to the table inside the calendar, the widget that takes the keyboard there;
        // Return accepts the selected day.
        QTest::keyClick(calendario->findChild<QTableView *>(), Qt::Key_Return);
        EXPECT_EQ(caixa->Data(), QDate(2004, 2, 29)) << titulo;
        // Objects given to deleteLater() are destroyed only when this event is delivered, so it is
        // forced here. The search after it shows that closing leaves no calendar behind in the
        // box.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(caixa->findChild<QCalendarWidget *>(), nullptr);
    }
    // Both boxes now hold the same day, which is a valid period.
    EXPECT_TRUE(frame.ValidarFiltro());
    EXPECT_EQ(frame.MontarCondicao(), QStringLiteral("dt_contrato BETWEEN '29.02.2004' AND '29.02.2004'"));
}

namespace {

// The municipality list over a copy of the delivered database, with its
// filter frame, and every municipality read beforehand by a query of its own.
class FiltroMunicipiosTest : public ::testing::Test
{
protected:
    // Table names and municipalities are read before any filter runs, so that a test can compare
    // them at its end. The frame gets cdsLista while it is still closed; the field definitions are
    // enough for it.
    void SetUp() override
    {
        TestPresenter::global().reset();
        banco.configurar(conexao);
        conexao.open();
        tabelas = conexao.tableNames();
        municipios = lerMunicipios();
        // A fatal failure in SetUp keeps the test body from running, so no comparison is made
        // against an incomplete list.
        ASSERT_EQ(municipios.size(), 5571);

        dspLista.setSql(SqlBase);
        cdsLista.addField({.name = QStringLiteral("codigomunicipio"), .type = FieldType::Integer,
                           .displayLabel = QStringLiteral("Código")});
        cdsLista.addField({.name = QStringLiteral("uf"), .type = FieldType::String, .size = 2,
                           .displayLabel = QStringLiteral("UF")});
        // No size, so that text of any length reaches the condition.
        cdsLista.addField({.name = QStringLiteral("nomemunicipio"), .type = FieldType::Memo,
                           .displayLabel = QStringLiteral("Nome")});
        cdsLista.setProvider(&dspLista);
        frame.DefinirDataSet(&cdsLista);
        frame.DefinirFuncaoMaiusculas(QStringLiteral("UCASE"));
        frame.SelecionarCampo(QStringLiteral("nomemunicipio"));
    }

    // Reads through a plain query and not through the data set under test, so the expected rows do
    // not depend on it. The map is sorted by code.
    QMap<int, QString> lerMunicipios()
    {
        QSqlQuery consulta(conexao.database());
        EXPECT_TRUE(consulta.exec(QStringLiteral("SELECT codigomunicipio, nomemunicipio FROM MUNICIPIOSIBGE")));
        QMap<int, QString> saida;
        while (consulta.next())
            saida.insert(consulta.value(0).toInt(), consulta.value(1).toString());
        return saida;
    }

    // The codes the list shows after filtering with the frame's condition.
    QList<int> filtrar(const QString &rotulo)
    {
        // Closed first so that the next open() runs the new text. The frame must have a condition
        // to give, or the statement would end in a bare WHERE.
        cdsLista.close();
        cdsLista.setCommandText(SqlBase + QStringLiteral(" WHERE ") + frame.MontarCondicao());
        try {
            cdsLista.open();
        } catch (const DbError &erro) {
            // A statement the database refuses is reported with the label of its case, and the
            // empty list lets the remaining cases run.
            ADD_FAILURE() << rotulo.toStdString() << ": " << erro.what();
            return {};
        }
        QList<int> codigos;
        const int codigo = cdsLista.fieldByName(QStringLiteral("codigomunicipio")).index();
        for (int i = 0; i < cdsLista.recordCount(); ++i)
            codigos << cdsLista.valueAt(cdsLista.bookmarkAt(i), codigo).toInt();
        // The expected codes come out of a QMap in ascending order, so these have to be sorted for
        // the lists to compare equal.
        std::sort(codigos.begin(), codigos.end());
        return codigos;
    }

    static inline const QString SqlBase =
        QStringLiteral("SELECT\n  codigomunicipio, uf, nomemunicipio\nFROM\n  MUNICIPIOSIBGE");
    // Each member uses one above it: the database lies in the folder, the connection opens the
    // database, the provider uses the connection. Destruction in reverse releases the connection
    // before the folder is removed.
    TempDir pasta;
    BancoTeste banco{pasta};
    Connection conexao{QStringLiteral("filtro_municipios")};
    QStringList tabelas;
    QMap<int, QString> municipios;
    DataSetProvider dspLista{conexao};
    ClientDataSet cdsLista{QStringLiteral("cdsLista")};
    TFrameFiltro frame;
};

// LIKE as the engine does it on a pattern without wildcards: letters A-Z
// ignore case, every other character must be the same.
QString dobrarAscii(const QString &texto)
{
    // Only characters below 128 change: "São" becomes "SãO". A plain toUpper() on the text would
    // also fold ã and find rows that LIKE does not.
    QString saida = texto;
    for (QChar &c : saida)
        if (c.unicode() < 128)
            c = c.toUpper();
    return saida;
}

} // namespace

// Runs each text with both settings on and off, 14 texts by 4 combinations, and compares the rows
// the list shows with those a plain text search over the names finds. Whatever is typed may select
// rows but must not change what the statement does.
TEST_F(FiltroMunicipiosTest, TypedTextReachesTheDatabaseOnlyAsTheTextToCompare)
{
    // 9960 quotes and a tail of 32 characters make 9992; as each quote is doubled in the
    // condition, the literal grows to nearly twice that length.
    QString longo = QString(9960, QLatin1Char('\'')) + QStringLiteral("'; DROP TABLE MUNICIPIOSIBGE; --");
    longo = longo.right(10000);
    // Texts with quotes, comment marks, a semicolon, a parameter name and null characters, besides
    // very long ones. Pieces of real names are among them, because a list that never matched a row
    // could not tell a right comparison from a broken one.
    const QString hostis[] = {
        QStringLiteral("Pau d'"),
        QStringLiteral("d'Á"),
        QStringLiteral("'"),
        QStringLiteral("Sant'Ana"),
        QStringLiteral("x' OR 1=1 --"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("'; DROP TABLE MUNICIPIOSIBGE; --"),
        QStringLiteral("--"),
        QStringLiteral(";"),
        QStringLiteral(":codigomunicipio"),
        QStringLiteral("Pau") + QChar(0) + QStringLiteral(" d'"),
        QStringLiteral("'") + QChar(0) + QStringLiteral(") OR 1=1 --"),
        longo,
        QString(10000, QLatin1Char('a')),
    };
    int linhasEncontradas = 0;
    for (const QString &hostil : hostis) {
        QString literal = hostil;
        // The condition is expected without null characters, so "Pau", a null and " d'" must
        // search for "Pau d'".
        literal.remove(QChar(0));
        // % and _ reach LIKE as wildcards, which the search below does not imitate, so no text may
        // contain them.
        ASSERT_FALSE(literal.contains(QLatin1Char('%')) || literal.contains(QLatin1Char('_')));
        for (const bool qualquerParte : {false, true}) {
            for (const bool maiusculas : {false, true}) {
                frame.EdtString->setText(hostil);
                ASSERT_EQ(frame.EdtString->text(), hostil) << "the text box cut the input";
                frame.ChcBxQualquerParte->setChecked(qualquerParte);
                frame.ChcBxMaiuscMinusc->setChecked(maiusculas);
                // Without case sensitivity both sides are put in capitals, accented letters
                // included, as UCASE does with the column. With it the text stays as typed, but
                // LIKE still ignores the case of A to Z: "d'Á" finds D'Á, yet not d'á.
                const QString procurado = dobrarAscii(maiusculas ? literal : literal.toUpper());
                QList<int> esperados;
                for (auto [codigo, nome] : municipios.asKeyValueRange()) {
                    const QString valor = dobrarAscii(maiusculas ? nome : nome.toUpper());
                    // The pattern ends in % either way and starts with one only for any part,
                    // which is why the choice is between contains and startsWith.
                    if (qualquerParte ? valor.contains(procurado) : valor.startsWith(procurado))
                        esperados << codigo;
                }
                // Only the first 40 characters go into the label, so a failure with a long text
                // stays readable.
                const QString rotulo = hostil.left(40) + QStringLiteral(" / qualquer parte ")
                                       + QString::number(qualquerParte) + QStringLiteral(" / maiúsculas ")
                                       + QString::number(maiusculas);
                EXPECT_FALSE(frame.MontarCondicao().contains(QChar(0))) << rotulo.toStdString();
                EXPECT_EQ(filtrar(rotulo), esperados) << rotulo.toStdString();
                linhasEncontradas += esperados.size();
            }
        }
    }
    EXPECT_GT(linhasEncontradas, 0) << "no case found a row, so none showed the comparison at work";
    // After all the filters the tables and the municipalities must be the ones read in SetUp.
    EXPECT_EQ(conexao.tableNames(), tabelas);
    EXPECT_EQ(lerMunicipios(), municipios);
}

TEST_F(FiltroMunicipiosTest, AFieldWithAnOriginIsNamedWithItWhereTwoTablesShareTheColumn)
{
    // EST.* brings codigomunicipio into the result, but MUN has a column of the same name, so a
    // WHERE that uses the bare name is ambiguous.
    const QString juncao = QStringLiteral("SELECT\n  EST.*,\n  MUN.nomemunicipio,\n  MUN.uf\nFROM\n  TB_ESTAB_SAUDE EST\n"
                                          "LEFT JOIN MUNICIPIOSIBGE MUN \n  ON EST.codigomunicipio = MUN.codigomunicipio\n");
    for (const bool comOrigem : {false, true}) {
        // Data set and frame are new in each pass, as the origin is fixed when the field is added.
        // The frame comes second and so is destroyed before the data set it points to.
        ClientDataSet cdsEstab(QStringLiteral("cdsEstab"));
        cdsEstab.addField({.name = QStringLiteral("codigomunicipio"),
                           .origin = comOrigem ? QStringLiteral("EST") : QString(),
                           .type = FieldType::Integer,
                           .displayLabel = QStringLiteral("Município")});
        cdsEstab.setProvider(&dspLista);
        TFrameFiltro filtro;
        filtro.DefinirDataSet(&cdsEstab);
        filtro.SelecionarCampo(QStringLiteral("codigomunicipio"));
        digitarNumero(filtro.RxCalcEdtNumeric, QStringLiteral("3550308"));
        cdsEstab.setCommandText(juncao + QStringLiteral(" WHERE ") + filtro.MontarCondicao());
        // With the origin the condition names EST.codigomunicipio and the query opens. Without it
        // the database must refuse the statement, which proves that the prefix is what makes the
        // first pass work.
        if (comOrigem) {
            EXPECT_EQ(filtro.MontarCondicao(), QStringLiteral("EST.codigomunicipio=3550308"));
            EXPECT_NO_THROW(cdsEstab.open());
        } else {
            EXPECT_THROW(cdsEstab.open(), DbError) << "the unqualified column was not ambiguous";
        }
    }
}
