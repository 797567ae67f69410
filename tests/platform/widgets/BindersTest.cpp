/*
 * Tests the widget binders against a data set of two records, Ana and Bia. Each test binds widgets
 * to fields through the shared source, imitates the user's typing or clicks, and then sends a
 * focus-out event, which is the moment a binder writes to the record. The other direction is
 * tested as well: moving, cancelling, closing or changing a field must show in the widgets.
 * Messages to the user land in the global TestPresenter, where the tests count and compare them.
 */
#include "CheckBoxBinder.h"
#include "ComboBinder.h"
#include "ControlRegistry.h"
#include "DateEditBinder.h"
#include "LineEditBinder.h"
#include "LookupComboBinder.h"
#include "MemoBinder.h"
#include "RadioGroupBinder.h"
#include "SilentAbort.h"
#include "TestPresenter.h"
#include "data/DataSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Delivers the event straight to the widget, so the window need not be shown or active.
// sendEvent() returns after the event was handled, so a test can check the record on the next
// line.
void loseFocus(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

class Binders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The presenter is shared by the whole program: without the reset, messages from an
        // earlier test would be counted in this one.
        TestPresenter::global().reset();
        ds.addField({.name = QStringLiteral("nome"), .type = FieldType::String, .size = 10});
        ds.addField({.name = QStringLiteral("valor"), .type = FieldType::Float, .displayFormat = QStringLiteral("##0.00")});
        ds.addField({.name = QStringLiteral("lg_novo"), .type = FieldType::String, .size = 1});
        ds.addField({.name = QStringLiteral("tipo"), .type = FieldType::SmallInt});
        ds.addField({.name = QStringLiteral("dt"), .type = FieldType::Date});
        ds.addField({.name = QStringLiteral("obs"), .type = FieldType::Memo});
        ds.addField({.name = QStringLiteral("cnpj"), .type = FieldType::String, .size = 14,
                     .editMask = QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99;0;_")});
        ds.createDataSet();
        // addRow() sets neither obs nor cnpj, so the memo and the masked edit start out empty.
        addRow(QStringLiteral("Ana"), 1.5, QStringLiteral("S"), 1, QDate(2020, 1, 2));
        addRow(QStringLiteral("Bia"), 2.0, QStringLiteral("N"), 2, QVariant());
        // Takes the two new rows out of the change log, so that a test counting changes sees its
        // own only.
        ds.mergeChangeLog();
        ds.first();
    }

    void addRow(const QVariant &nome, const QVariant &valor, const QVariant &lg, const QVariant &tipo, const QVariant &dt)
    {
        ds.append();
        ds.fieldByName(QStringLiteral("nome")).setValue(nome);
        ds.fieldByName(QStringLiteral("valor")).setValue(valor);
        ds.fieldByName(QStringLiteral("lg_novo")).setValue(lg);
        ds.fieldByName(QStringLiteral("tipo")).setValue(tipo);
        ds.fieldByName(QStringLiteral("dt")).setValue(dt);
        ds.post();
    }

    QString value(const char *field) const { return ds.fieldByName(QLatin1String(field)).asString(); }

    // The order matters on destruction, which runs backwards: the window goes first with its child
    // widgets, then the source, then the data set the source points to.
    ClientDataSet ds{QStringLiteral("cdsTeste")};
    DataSource source{&ds};
    QWidget window;
};

} // namespace

TEST_F(Binders, LineEditWritesOnFocusLossWithoutLoopingBack)
{
    auto *edit = new QLineEdit(&window);
    LineEditBinder binder(edit, &source, QStringLiteral("nome"));
    EXPECT_EQ(edit->text(), QStringLiteral("Ana"));
    EXPECT_EQ(edit->maxLength(), 10);
    int changes = 0;
    ds.fieldByName(QStringLiteral("nome")); // the field exists while open
    // Counts field changes: a binder that answered its own write with another one would push the
    // count past 1.
    QObject::connect(&source, &DataSource::recordChanged, [&](const Field *) { ++changes; });

    // With everything selected, the first key replaces "Ana" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Carla"));
    EXPECT_EQ(ds.state(), DataSetState::Browse); // nothing written while typing
    loseFocus(edit);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(value("nome"), QStringLiteral("Carla"));
    EXPECT_EQ(changes, 1);
    loseFocus(edit); // nothing new typed: nothing written again
    EXPECT_EQ(changes, 1);

    // Cancelling drops "Carla" from the record, and the control must follow although nobody
    // touched it.
    ds.cancel();
    EXPECT_EQ(edit->text(), QStringLiteral("Ana"));
    ds.next();
    EXPECT_EQ(edit->text(), QStringLiteral("Bia"));
    ds.close();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(edit->isReadOnly());
}

// There is no focus loss here: post() itself has to fetch the pending text before it stores the
// record, as when a shortcut saves while the cursor is still in the control.
TEST_F(Binders, PostTakesWhatIsBeingTyped)
{
    auto *edit = new QLineEdit(&window);
    LineEditBinder binder(edit, &source, QStringLiteral("nome"));
    ds.edit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Dora"));
    ds.post();
    EXPECT_EQ(value("nome"), QStringLiteral("Dora"));
    EXPECT_EQ(ds.changeCount(), 1);
}

// Refused text stays in the control so that the user can correct it, while the field keeps its
// last good value. Numbers are typed and shown with a decimal comma: 1.5 appears as "1,50", and
// "7,25" is stored as 7.25.
TEST_F(Binders, InvalidTextIsReportedAndTheFieldKept)
{
    auto *edit = new QLineEdit(&window);
    LineEditBinder binder(edit, &source, QStringLiteral("valor"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,50")); // formatted while resting
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    loseFocus(edit);
    // An assertion rather than an expectation, since first() on the next line needs a list that is
    // not empty.
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_TRUE(TestPresenter::global().errorBoxes().first().contains(QLatin1String("'abc'")));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("valor")).asFloat(), 1.5);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7,25"));
    loseFocus(edit);
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("valor")).asFloat(), 7.25);
    EXPECT_EQ(edit->text(), QStringLiteral("7,25"));
}

TEST_F(Binders, MaskedEditStoresTheValueWithoutLiterals)
{
    auto *edit = new QLineEdit(&window);
    LineEditBinder binder(edit, &source, QStringLiteral("cnpj"));
    // The field's mask is translated to Qt's notation, where N takes a letter or digit and 0 a
    // digit. The 14 typed characters fill 12 N and 2 zeros, and the control skips the separators
    // by itself: 18 characters are shown, 14 are stored, which is just the field's size.
    EXPECT_EQ(edit->inputMask(), QStringLiteral("NN.NNN.NNN/NNNN-00;_"));
    // Typing in a masked edit starts at the cursor, so it must stand on the first position.
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("12345678000199"));
    loseFocus(edit);
    EXPECT_EQ(value("cnpj"), QStringLiteral("12345678000199"));
    EXPECT_EQ(edit->text(), QStringLiteral("12.345.678/0001-99"));
}

TEST_F(Binders, MemoStoresItsLines)
{
    auto *memo = new QPlainTextEdit(&window);
    MemoBinder memoBinder(memo, &source, QStringLiteral("obs"));
    QTest::keyClicks(memo, QStringLiteral("linha 1"));
    loseFocus(memo);
    EXPECT_EQ(value("obs"), QStringLiteral("linha 1"));
    ds.post();
    ds.next();
    // The second record has no memo text, so the first record's lines must not linger.
    EXPECT_EQ(memo->toPlainText(), QString());
}

// Runs the cases in sequence on the same record, so each one starts from what the one before left
// behind, both in the field and in the control.
TEST_F(Binders, ADateIsTypedOverTheOldOneBlankIsNoDateAndAnImpossibleOneIsRefusedWhereItWasTyped)
{
    auto *date = new QLineEdit(&window);
    date->setInputMask(QStringLiteral("99/99/9999;_"));
    DateEditBinder binder(date, &source, QStringLiteral("dt"));
    EXPECT_EQ(date->text(), QStringLiteral("02/01/2020"));
    struct Caso
    {
        const char *digitado;
        // What the field holds after the case; for a refused entry this is the date from the last
        // accepted one.
        QDate gravada; // invalid: no date
        bool recusada;
    };
    // 29 February exists in 1996, a leap year, while 31 February never does. "1503" is an
    // unfinished date and is refused, not taken for a blank. Only the wholly empty entry clears
    // the field, so it comes last and leaves a null for the checks after the loop.
    const Caso casos[] = {
        {"15031995", QDate(1995, 3, 15), false}, {"29021996", QDate(1996, 2, 29), false},
        {"31021995", QDate(1996, 2, 29), true},  {"99999999", QDate(1996, 2, 29), true},
        {"1503", QDate(1996, 2, 29), true},      {"", QDate(), false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.digitado);
        TestPresenter::global().reset();
        date->setFocus();
        date->selectAll();
        // The case with nothing to type depends on this key to empty the control.
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClicks(date, QString::fromLatin1(caso.digitado));
        // Taken before the focus loss, with the mask's separators, because the message must quote
        // it in this form and the control must still show it afterwards.
        const QString digitado = date->text();
        loseFocus(date);
        if (caso.recusada) {
            ASSERT_EQ(TestPresenter::global().messages().size(), 1);
            EXPECT_EQ(TestPresenter::global().messages().first().text,
                      QStringLiteral("\"%1\" não é uma data válida. Digite o dia, o mês e o ano (DD/MM/AAAA) de uma data "
                                     "que exista, ou deixe a data em branco.")
                          .arg(digitado));
            EXPECT_EQ(date->text(), digitado) << "what was typed stays to be corrected";
        } else {
            EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
        }
        EXPECT_EQ(ds.fieldByName(QStringLiteral("dt")).asDate(), caso.gravada);
    }
    // Posting with a refused date stops the post.
    date->selectAll();
    // The field is null since the last case, so it must still be null after the failed post, with
    // the record left in edit state for a correction.
    QTest::keyClicks(date, QStringLiteral("31021995"));
    EXPECT_THROW(ds.post(), SilentAbort);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("dt")).isNull());
}

// A checked box stands for "S" and an unchecked one for "N"; each click is written at the focus
// loss that follows it.
TEST_F(Binders, CheckBoxStoresSOrN)
{
    auto *box = new QCheckBox(&window);
    CheckBoxBinder binder(box, &source, QStringLiteral("lg_novo"));
    EXPECT_TRUE(box->isChecked());
    box->click();
    loseFocus(box);
    EXPECT_EQ(value("lg_novo"), QStringLiteral("N"));
    box->click();
    loseFocus(box);
    EXPECT_EQ(value("lg_novo"), QStringLiteral("S"));
    ds.cancel();
    // Bia's record holds "N", so the box must clear on the move alone.
    ds.next();
    EXPECT_FALSE(box->isChecked());
}

// Two combos share the field tipo, one with fixed choices and one fed by a second data set, so a
// choice in either must show up in the other.
TEST_F(Binders, CombosStoreTheValueOfTheChoice)
{
    auto *combo = new QComboBox(&window);
    ComboBinder binder(combo, &source, QStringLiteral("tipo"), {QStringLiteral("Um"), QStringLiteral("Dois")}, {1, 2});
    EXPECT_EQ(combo->currentText(), QStringLiteral("Um"));

    ClientDataSet list;
    list.addField({.name = QStringLiteral("id"), .type = FieldType::SmallInt});
    list.addField({.name = QStringLiteral("de"), .type = FieldType::String, .size = 20});
    list.createDataSet();
    for (int id : {1, 2, 3}) {
        list.append();
        list.fieldByName(QStringLiteral("id")).setValue(id);
        list.fieldByName(QStringLiteral("de")).setValue(QStringLiteral("Tipo %1").arg(id));
        list.post();
    }
    auto *lookup = new QComboBox(&window);
    LookupComboBinder lookupBinder(lookup, &source, QStringLiteral("tipo"), &list, QStringLiteral("id"),
                                   QStringLiteral("de"));
    EXPECT_EQ(lookup->count(), 3);
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Tipo 1"));
    lookup->setCurrentIndex(2);
    // Qt emits activated() only for a choice by the user, not for setCurrentIndex(), so the test
    // emits it to imitate the user.
    emit lookup->activated(2);
    loseFocus(lookup);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("tipo")).asInteger(), 3);
    EXPECT_EQ(combo->currentIndex(), -1); // no fixed choice for 3
    // The second fixed choice stands for the value 2, which the lookup combo shows as "Tipo 2".
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    loseFocus(combo);
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Tipo 2"));
    // The list changes: the choices follow.
    list.append();
    // The new row gets an id but no description, and still counts as a choice. Refilling the list
    // must not lose the current one.
    list.fieldByName(QStringLiteral("id")).setValue(4);
    list.post();
    EXPECT_EQ(lookup->count(), 4);
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Tipo 2"));
}

TEST_F(Binders, RadioGroupStoresTheCheckedButtonsValue)
{
    auto *box = new QWidget(&window);
    auto *one = new QRadioButton(box);
    auto *two = new QRadioButton(box);
    RadioGroupBinder binder(box, {{one, 1}, {two, 2}}, &source, QStringLiteral("tipo"));
    EXPECT_TRUE(one->isChecked());
    two->click();
    loseFocus(two);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("tipo")).asInteger(), 2);
    ds.edit();
    // A null matches neither button, so both must be cleared, a state that clicks alone cannot
    // reach in an exclusive group.
    ds.fieldByName(QStringLiteral("tipo")).clear();
    EXPECT_FALSE(one->isChecked());
    EXPECT_FALSE(two->isChecked());
}

TEST_F(Binders, RegistryFindsAndFocusesTheFieldsControl)
{
    auto *tabs = new QTabWidget(&window);
    auto *first = new QWidget;
    auto *second = new QWidget;
    tabs->addTab(first, QStringLiteral("1"));
    tabs->addTab(second, QStringLiteral("2"));
    auto *edit = new QLineEdit(second);
    new LineEditBinder(edit, &source, QStringLiteral("nome")); // goes with its control
    // The field name is matched without regard to case.
    EXPECT_EQ(ControlRegistry::controlFor(ds, QStringLiteral("NOME")), edit);
    EXPECT_EQ(ControlRegistry::controlFor(ds, QStringLiteral("valor")), nullptr);
    // The edit sits on the second tab, so focusing it has to bring that page to the front first.
    EXPECT_TRUE(ControlRegistry::focusControl(ds, QStringLiteral("nome")));
    EXPECT_EQ(tabs->currentWidget(), second);
    // Once the control is gone the registry must forget it, or it would hand out a dangling
    // pointer.
    delete edit;
    EXPECT_EQ(ControlRegistry::controlFor(ds, QStringLiteral("nome")), nullptr);
    EXPECT_FALSE(ControlRegistry::focusControl(ds, QStringLiteral("nome")));
}

// The lock and the data set's state both decide whether a control can be edited: it must be
// writable only when neither forbids it.
TEST_F(Binders, ALockedControlStaysReadOnlyThroughStateChangesUntilUnlocked)
{
    auto *edit = new QLineEdit(&window);
    auto *memo = new QPlainTextEdit(&window);
    auto *combo = new QComboBox(&window);
    LineEditBinder editBinder(edit, &source, QStringLiteral("nome"));
    MemoBinder memoBinder(memo, &source, QStringLiteral("obs"));
    ComboBinder comboBinder(combo, &source, QStringLiteral("tipo"), {QStringLiteral("Um"), QStringLiteral("Dois")}, {1, 2});
    editBinder.setLocked(true);
    memoBinder.setLocked(true);
    comboBinder.setLocked(true);
    // Editing, moving and posting refresh the controls; the lock holds.
    ds.edit();
    ds.next();
    ds.edit();
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("Bia"));

    // The record is in edit state at this point, so lifting the lock must make the controls
    // writable at once, without waiting for another state change.
    editBinder.setLocked(false);
    memoBinder.setLocked(false);
    comboBinder.setLocked(false);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_TRUE(combo->isEnabled());
    // Unlocking leaves the dataset's own read-only setting in force.
    ds.cancel();
    ds.setReadOnly(true);
    // Locking and unlocking makes the binder work out the read-only state anew; one that simply
    // switched it off would fail here.
    editBinder.setLocked(true);
    editBinder.setLocked(false);
    EXPECT_TRUE(edit->isReadOnly());
}
