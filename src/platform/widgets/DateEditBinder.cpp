/*
 * Binds a line edit to a date or date-time field. Any change of text marks the edit dirty; the
 * base class then asks refusal() before it calls store(), and display() shows the field again and
 * clears the mark.
 */
#include "DateEditBinder.h"

#include "data/Field.h"
#include "data/FieldFormat.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

DateEditBinder::DateEditBinder(QLineEdit *edit, DataSource *source, const QString &fieldName)
    : FieldBinder(edit, source, fieldName), m_edit(edit)
{
    // Typed, or put there by a calendar: the field's own value is shown with
    // the signals blocked.
    connect(edit, &QLineEdit::textChanged, this, [this] { m_dirty = true; });
    // The first display is made here because the base constructor runs before this class's
    // display() can be called.
    refresh();
}

bool DateEditBinder::blank() const
{
    // An empty masked edit still returns its slashes, "//", so they are removed before the test.
    return m_edit->text().remove(QLatin1Char('/')).trimmed().isEmpty();
}

QDate DateEditBinder::typedDate() const
{
    // The pattern demands all ten characters. 31/02/1995 passes it but fromString() gives an
    // invalid date, so both cases end as one.
    static const QRegularExpression whole(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QString text = m_edit->text();
    return whole.match(text).hasMatch() ? QDate::fromString(text, Format) : QDate();
}

void DateEditBinder::display(Field *field)
{
    const QSignalBlocker blocker(m_edit);
    const QDate date = field ? field->asDate() : QDate();
    if (date.isValid())
        m_edit->setText(date.toString(Format));
    else
        m_edit->clear();
    m_dirty = false;
}

QString DateEditBinder::refusal() const
{
    if (blank() || typedDate().isValid())
        return {};
    return QStringLiteral("\"%1\" não é uma data válida. Digite o dia, o mês e o ano (DD/MM/AAAA) de uma data que "
                          "exista, ou deixe a data em branco.")
        .arg(m_edit->text());
}

void DateEditBinder::store(Field &field)
{
    const QDate date = typedDate();
    // commit() has already refused malformed dates, so an invalid date here means a blank edit.
    if (!date.isValid())
        field.clear();
    else if (field.dataType() == FieldType::DateTime)
        field.setValue(dateTimeValue(date, field.isNull() ? QTime(0, 0) : field.asDateTime().time()));
    else
        field.setValue(date);
    m_dirty = false;
}

void DateEditBinder::setEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
}
