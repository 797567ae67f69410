#pragma once

#include <QString>
#include <QVariant>
#include <Qt>
#include <functional>

class ClientDataSet;
class Field;

enum class FieldType { Unknown, String, Memo, SmallInt, Integer, AutoInc, Float, Boolean, Date, DateTime, DataSet };

// Data fields hold the row's columns; calculated fields are filled by the
// dataset's onCalcFields; lookup fields read another dataset; a nested field
// stands for a detail dataset held inside the row.
enum class FieldKind { Data, Calculated, Lookup, Nested };

struct LookupDef
{
    ClientDataSet *dataSet = nullptr;
    QString keyFields{};       // fields of this dataset, "a;b"
    QString lookupKeyFields{}; // matching fields of the lookup dataset
    QString resultField{};
};

// Everything a field is declared with. Declared fields survive close and
// reopen; columns of the statement that were not declared become fields of
// their own until the dataset closes. An aggregate, so a data module can
// write addField({.name = "pc_reajuste", .type = FieldType::Float, ...}).
struct FieldDef
{
    QString name{};
    // The table or alias the column comes from in a statement that joins
    // several ("EST"); a condition written on the field qualifies its name
    // with it, so that a column two tables share is not ambiguous.
    QString origin{};
    FieldType type = FieldType::Unknown; // Unknown: taken from the statement
    int size = 0;                        // characters, for text
    FieldKind kind = FieldKind::Data;
    QString displayLabel{};
    int displayWidth = 0; // characters; 0 takes it from the size
    bool visible = true;
    bool required = false;
    bool readOnly = false;
    bool inKey = false;   // part of the key that finds the row on update and delete
    bool inUpdate = true; // written on insert and update
    Qt::Alignment alignment = {}; // none: numbers to the right, the rest to the left
    QString displayFormat{};      // "##0.00", "#,##0", "dd/mm/yyyy"
    QString editMask{};           // "AA\.AAA\.AAA\/AAAA\-99;0;1"
    LookupDef lookup{};
    // Refuses a value by throwing; runs before the value is stored.
    std::function<void(Field &, const QVariant &newValue)> onValidate{};
    // Runs after the value is stored in the record.
    std::function<void(Field &)> onChange{};
};

bool isTextType(FieldType type);
bool isNumericType(FieldType type);

// The field type for a column declared as "SMALLINT", "VARCHAR(60)",
// "DATETIME" and so on; size receives the declared width of text columns.
FieldType fieldTypeFromDeclared(const QString &declared, int *size);
