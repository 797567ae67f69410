#pragma once

#include <QString>

// The order in which the program sorts text: Portuguese alphabetical order.
// Letters compare first by their base letter with case ignored (á, Á, à, â,
// ã and a alike; ç and c alike), so "Álvaro, Ana, bruno, Élcio, Zélia" is in
// order; among texts equal on that level, accents tell them apart, and last,
// for a case-sensitive order, case. Sorting computes each text's primary key
// once and compares keys; only texts with equal primary keys compare further.
namespace Collation {

// The base letters of the text, upper-cased; shares the text's storage when
// it is already in that form (plain upper-case ASCII).
QString primaryKey(const QString &text);

// Compares two texts whose primary keys are equal: accents first, then,
// unless case is ignored, case.
int compareTies(const QString &a, const QString &b, bool caseInsensitive);

// The whole comparison, for a pair of texts sorted once.
int compare(const QString &a, const QString &b, bool caseInsensitive);

}
