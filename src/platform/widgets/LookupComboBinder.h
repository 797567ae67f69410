#pragma once

#include "ComboBinder.h"

class ClientDataSet;
class DataSource;

// A drop-down list bound to a code field, listing the rows of a lookup
// dataset: it shows the list's text for the code and stores the code of
// the row picked. The choices follow the list's data.
class LookupComboBinder : public ComboBinder
{
    Q_OBJECT
public:
    LookupComboBinder(QComboBox *combo, DataSource *source, const QString &codeField, ClientDataSet *list,
                      const QString &listKeyField, const QString &listTextField);

private:
    void reload();

    DataSource *m_list;
    QString m_keyField, m_textField;
};
