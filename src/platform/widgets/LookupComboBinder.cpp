/*
 * Fills a bound combo box with one choice for each row of a list dataset. The list gets a
 * DataSource of its own, whose signals run reload() to rebuild the choices.
 */
#include "LookupComboBinder.h"

#include "data/DataSource.h"

LookupComboBinder::LookupComboBinder(QComboBox *combo, DataSource *source, const QString &codeField,
                                     ClientDataSet *list, const QString &listKeyField, const QString &listTextField)
    : ComboBinder(combo, source, codeField), m_list(new DataSource(list, this)), m_keyField(listKeyField),
      m_textField(listTextField)
{
    // Scrolling is not connected, since moving the list's cursor changes no choice.
    connect(m_list, &DataSource::dataSetChanged, this, &LookupComboBinder::reload);
    connect(m_list, &DataSource::recordChanged, this, &LookupComboBinder::reload);
    reload();
}

void LookupComboBinder::reload()
{
    ClientDataSet *list = m_list->dataSet();
    QStringList texts;
    QVariantList values;
    if (list && list->isActive()) {
        const int key = list->fieldByName(m_keyField).index();
        const int text = list->fieldByName(m_textField).index();
        for (int i = 0; i < list->recordCount(); ++i) {
            // Value and text are appended together for each row, so equal positions in the two
            // lists belong to the same row.
            values << list->valueAt(list->bookmarkAt(i), key);
            texts << list->displayTextAt(list->bookmarkAt(i), text);
        }
    }
    // A missing or closed list reaches this call with both lists empty, which leaves no choices
    // from earlier data.
    setChoices(texts, values);
}
