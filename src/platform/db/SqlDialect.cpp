/*
 * Rewrites SQLite schema definitions for PostgreSQL and supplies the few pieces of SQL that differ
 * between the two engines. serverDefinition strips the comments, recognises one of three statement
 * forms and rebuilds it, sending each column through serverColumn and serverType; a definition
 * outside the known forms ends in a DbError instead of reaching the server. The domain names that
 * serverType writes are what domainsOf looks for in the result, and declaredType turns them back
 * into SQLite's types, so the three must change together. Nothing here talks to a database or
 * keeps state beyond constant patterns.
 */
#include "SqlDialect.h"

#include "DbError.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const auto Insensitive = QRegularExpression::CaseInsensitiveOption;
const auto InsensitiveDotAll = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Returns the error rather than throwing it, so that the callers' own throw shows the compiler
// where the path ends.
DbError untranslatable(const QString &what, const QString &statement)
{
    return DbError(QStringLiteral("A definição \"%1\" do esquema não tem tradução para o servidor PostgreSQL (%2).")
                       .arg(statement.simplified(), what));
}

// The statement without its "--" comments, on one line.
QString plain(const QString &statement)
{
    QString out;
    out.reserve(statement.size());
    bool quoted = false;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        // A doubled quote inside a text flips the flag twice and leaves it as it was, so "--"
        // within quotes is not taken for a comment.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('-') && i + 1 < statement.size() && statement.at(i + 1) == QLatin1Char('-')) {
            while (i < statement.size() && statement.at(i) != QLatin1Char('\n'))
                ++i;
            // The space takes the place of the comment and its line break, so the words on either
            // side do not run together.
            out += QLatin1Char(' ');
            continue;
        }
        out += c;
    }
    out = out.simplified();
    if (out.endsWith(QLatin1Char(';')))
        out.chop(1);
    return out.trimmed();
}

// The items of a parenthesised list, split at the commas of its own level.
QStringList splitItems(const QString &body)
{
    QStringList items;
    QString current;
    int depth = 0;
    bool quoted = false;
    // With "id INTEGER, nome VARCHAR(30), PRIMARY KEY (a, b)" the commas at depth 0 give three
    // items, while the one inside the key's parentheses stays. A comma at the very end adds no
    // item; an empty item in the middle is kept, and serverColumn refuses it.
    for (const QChar c : body) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                items << current.trimmed();
                current.clear();
                continue;
            }
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

// Words that end a column's type and begin its constraints.
bool constraintWord(const QString &word)
{
    static const QSet<QString> words{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("NOT"),
                                     QStringLiteral("NULL"),       QStringLiteral("UNIQUE"),  QStringLiteral("CHECK"),
                                     QStringLiteral("DEFAULT"),    QStringLiteral("COLLATE"), QStringLiteral("REFERENCES"),
                                     QStringLiteral("GENERATED"),  QStringLiteral("AS")};
    return words.contains(word.toUpper());
}

// A size of 0 means none was declared. On the types that are not text a size is dropped: INT(11)
// becomes integer.
QString serverType(const QString &declared, int size, bool caseInsensitive, const QString &statement)
{
    const QString t = declared.toUpper();
    if (t == QLatin1String("VARCHAR") || t == QLatin1String("CHAR") || t == QLatin1String("TEXT")
        || t == QLatin1String("MEMO") || t == QLatin1String("NVARCHAR")) {
        // citext takes no length, so the size lives on in the domain's name alone: VARCHAR(30)
        // COLLATE NOCASE becomes duno_texto_30, from which declaredType can read the 30 again.
        // Without NOCASE the same column is varchar(30), whose length the server enforces.
        if (caseInsensitive)
            return size > 0 ? QStringLiteral("duno_texto_%1").arg(size) : QStringLiteral("citext");
        return size > 0 ? QStringLiteral("varchar(%1)").arg(size) : QStringLiteral("text");
    }
    // Text types have returned by now, so NOCASE on any other type is refused here, before its
    // name is even looked at.
    if (caseInsensitive)
        throw untranslatable(QStringLiteral("COLLATE NOCASE numa coluna do tipo %1").arg(declared), statement);
    // Dates stay texts on the server, as domainsOf shows; the domain's name is what tells them
    // from ordinary text.
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE"))
        return QStringLiteral("duno_data_hora");
    if (t == QLatin1String("INT") || t == QLatin1String("INTEGER"))
        return QStringLiteral("integer");
    if (t == QLatin1String("SMALLINT"))
        return QStringLiteral("smallint");
    if (t == QLatin1String("BIGINT"))
        return QStringLiteral("bigint");
    if (t == QLatin1String("DOUBLE") || t == QLatin1String("DOUBLE PRECISION") || t == QLatin1String("REAL")
        || t == QLatin1String("FLOAT"))
        return QStringLiteral("double precision");
    throw untranslatable(QStringLiteral("o tipo %1").arg(declared), statement);
}

// Takes "id INTEGER PRIMARY KEY AUTOINCREMENT" apart from left to right and returns "id integer
// GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY". `rest` shrinks as each part is recognised, and
// what is left at the end must be constraints the server reads the same way.
QString serverColumn(const QString &definition, const QString &statement)
{
    // The name must be a bare word, so a quoted column name is refused.
    static const QRegularExpression head(QStringLiteral("^(\\w+)\\s+(.*)$"));
    const auto m = head.match(definition);
    if (!m.hasMatch())
        throw untranslatable(QStringLiteral("a coluna \"%1\"").arg(definition), statement);
    const QString name = m.captured(1);
    QString rest = m.captured(2);

    // The type: its words up to the first constraint, and a size.
    QStringList typeWords;
    static const QRegularExpression word(QStringLiteral("^([A-Za-z]\\w*)\\s*"));
    // Types may have several words: for "DOUBLE PRECISION NOT NULL" the loop takes two and stops
    // at NOT. A parenthesis or the end of the text stops it too.
    while (true) {
        const auto w = word.match(rest);
        if (!w.hasMatch() || constraintWord(w.captured(1)))
            break;
        typeWords << w.captured(1);
        rest = rest.mid(w.capturedLength());
    }
    if (typeWords.isEmpty())
        throw untranslatable(QStringLiteral("a coluna %1 sem tipo").arg(name), statement);
    int size = 0;
    // Takes a single number only. The "(10,2)" of a two-part size stays in `rest` and fails the
    // check of constraints below.
    static const QRegularExpression sizeGroup(QStringLiteral("^\\(\\s*(\\d+)\\s*\\)\\s*"));
    if (const auto s = sizeGroup.match(rest); s.hasMatch()) {
        size = s.captured(1).toInt();
        rest = rest.mid(s.capturedLength());
    }

    static const QRegularExpression nocase(QStringLiteral("\\bCOLLATE\\s+NOCASE\\b"), Insensitive);
    const bool caseInsensitive = rest.contains(nocase);
    // Removed before the next test, so that any COLLATE still found names a different collation.
    rest.remove(nocase);
    static const QRegularExpression otherCollation(QStringLiteral("\\bCOLLATE\\b"), Insensitive);
    if (rest.contains(otherCollation))
        throw untranslatable(QStringLiteral("a ordenação da coluna %1").arg(name), statement);
    static const QRegularExpression autoincrement(QStringLiteral("\\bAUTOINCREMENT\\b"), Insensitive);
    const bool identity = rest.contains(autoincrement);
    rest.remove(autoincrement);

    QString column = name + QLatin1Char(' ') + serverType(typeWords.join(QLatin1Char(' ')), size, caseInsensitive, statement);
    // BY DEFAULT lets an insert give its own number, as SQLite allows, where ALWAYS would reject
    // it. It must follow the type directly, ahead of the remaining constraints.
    if (identity)
        column += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    rest = rest.simplified();
    // Only the constraints the program's schema declares pass: a file's
    // definitions reach the server as they are, and nothing else in them may.
    static const QRegularExpression known(
        QStringLiteral("^((NOT\\s+)?NULL|PRIMARY\\s+KEY|UNIQUE|(CONSTRAINT\\s+\\w+\\s+)?REFERENCES\\s+\\w+\\s*\\(\\s*\\w+\\s*\\)"
                       "|\\s)*$"),
        Insensitive);
    // An empty rest passes. DEFAULT and CHECK do not, nor does anything after the REFERENCES
    // column, such as ON DELETE CASCADE.
    if (!known.match(rest).hasMatch())
        throw untranslatable(QStringLiteral("as restrições \"%1\" da coluna %2").arg(rest, name), statement);
    if (!rest.isEmpty())
        column += QLatin1Char(' ') + rest;
    return column;
}

} // namespace

namespace SqlDialect {

QString serverDefinition(const QString &sqliteStatement)
{
    // Matching is done on the stripped text, while the errors quote the statement as it was given.
    const QString statement = plain(sqliteStatement);

    // The list runs to the last parenthesis, which must end the statement, so a table option after
    // it, such as WITHOUT ROWID, is not matched.
    static const QRegularExpression table(QStringLiteral("^CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\s*\\((.*)\\)$"),
                                          InsensitiveDotAll);
    if (const auto m = table.match(statement); m.hasMatch()) {
        // Tells a table constraint from a column. The word boundary matters: a column called
        // unique_id is not taken for UNIQUE. CHECK is listed so that it is refused as a constraint
        // instead of being read as a column.
        static const QRegularExpression tableConstraint(
            QStringLiteral("^(CONSTRAINT\\s+\\w+\\s+)?(PRIMARY\\s+KEY|UNIQUE|FOREIGN\\s+KEY|CHECK)\\b"), Insensitive);
        // The table's keys, of plain column names; no other table constraint.
        static const QRegularExpression knownConstraint(
            QStringLiteral("^(CONSTRAINT\\s+\\w+\\s+)?((PRIMARY\\s+KEY|UNIQUE)\\s*\\([\\w\\s,]+\\)"
                           "|FOREIGN\\s+KEY\\s*\\([\\w\\s,]+\\)\\s*REFERENCES\\s+\\w+\\s*\\([\\w\\s,]+\\))$"),
            Insensitive);
        QStringList items;
        for (const QString &item : splitItems(m.captured(3))) {
            if (!item.contains(tableConstraint)) {
                items << serverColumn(item, sqliteStatement);
                continue;
            }
            if (!knownConstraint.match(item).hasMatch())
                throw untranslatable(QStringLiteral("a restrição \"%1\"").arg(item), sqliteStatement);
            // Passed on unchanged, since keys and foreign keys are written alike for both engines.
            items << item;
        }
        return QStringLiteral("CREATE TABLE %1%2 (%3)")
            .arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("IF NOT EXISTS "), m.captured(2),
                 items.join(QStringLiteral(", ")));
    }

    // Names and words only between the parentheses: an expression such as lower(nome), or a WHERE
    // clause after them, does not match and ends in the error at the bottom.
    static const QRegularExpression index(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\s+ON\\s+(\\w+)\\s*\\(([\\w\\s,]+)\\)$"),
        Insensitive);
    if (const auto m = index.match(statement); m.hasMatch())
        return QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
            .arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("UNIQUE "),
                 m.captured(2).isEmpty() ? QString() : QStringLiteral("IF NOT EXISTS "), m.captured(3), m.captured(4),
                 m.captured(5).simplified());

    // SQLite lets the word COLUMN be left out; the result always has it. The new column passes the
    // same checks as one in CREATE TABLE.
    static const QRegularExpression addColumn(QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(COLUMN\\s+)?(.*)$"),
                                              InsensitiveDotAll);
    if (const auto m = addColumn.match(statement); m.hasMatch())
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(m.captured(1), serverColumn(m.captured(3), sqliteStatement));

    throw untranslatable(QStringLiteral("não é CREATE TABLE, CREATE INDEX nem ALTER TABLE ... ADD COLUMN"), sqliteStatement);
}

// Expects the statement already translated, as the names come from serverType. Each domain is
// listed once, however many columns use it, and has to exist before the statement runs. CREATE
// DOMAIN fails when the name is taken, so the name is given next to its SQL.
QList<Domain> domainsOf(const QString &serverStatement)
{
    QList<Domain> domains;
    QSet<QString> seen;
    static const QRegularExpression text(QStringLiteral("\\bduno_texto_(\\d+)\\b"));
    for (auto it = text.globalMatch(serverStatement); it.hasNext();) {
        const QString name = it.next().captured(0);
        if (!seen.contains(name)) {
            seen.insert(name);
            domains.append({name, QStringLiteral("CREATE DOMAIN %1 AS citext").arg(name)});
        }
    }
    static const QRegularExpression dateTime(QStringLiteral("\\bduno_data_hora\\b"));
    if (serverStatement.contains(dateTime))
        domains.append({QStringLiteral("duno_data_hora"), QStringLiteral("CREATE DOMAIN duno_data_hora AS text")});
    return domains;
}

// Reads the server's full spelling of a type, such as "character varying(30)", not "varchar(30)".
// The way back is not exact: DATE returns as DATETIME and INTEGER as INT, and both duno_texto_30
// and a plain varchar of 30 give VARCHAR(30). A type it does not know gives an empty text.
QString declaredType(const QString &serverType)
{
    static const QRegularExpression text(QStringLiteral("^duno_texto_(\\d+)$"));
    if (const auto m = text.match(serverType); m.hasMatch())
        return QStringLiteral("VARCHAR(%1)").arg(m.captured(1));
    if (serverType == QLatin1String("citext") || serverType == QLatin1String("text"))
        return QStringLiteral("TEXT");
    if (serverType == QLatin1String("duno_data_hora"))
        return QStringLiteral("DATETIME");
    if (serverType == QLatin1String("smallint"))
        return QStringLiteral("SMALLINT");
    if (serverType == QLatin1String("integer"))
        return QStringLiteral("INT");
    if (serverType == QLatin1String("bigint"))
        return QStringLiteral("BIGINT");
    if (serverType == QLatin1String("double precision"))
        return QStringLiteral("DOUBLE");
    static const QRegularExpression varchar(QStringLiteral("^character varying\\((\\d+)\\)$"));
    if (const auto m = varchar.match(serverType); m.hasMatch())
        return QStringLiteral("VARCHAR(%1)").arg(m.captured(1));
    return {};
}

QStringList serverFoundation()
{
    // Each entry can be run again without harm to what exists. Each must be sent whole, because
    // the body of the last function has semicolons of its own. In it, '2024-03-05' gives
    // '2024-03-05 00:00:00' and a fraction of a second is cut off, not rounded; '2024-02-31' fits
    // the pattern but fails the cast, and the exception branch makes it null.
    return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
            QStringLiteral("CREATE OR REPLACE FUNCTION ucase(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                           "PARALLEL SAFE AS 'SELECT upper($1)'"),
            // SQLite's datetime(x) of an ISO date, with or without a time:
            // "YYYY-MM-DD HH:MM:SS", null for a text that is no date.
            QStringLiteral("CREATE OR REPLACE FUNCTION datetime(valor text) RETURNS text LANGUAGE plpgsql IMMUTABLE "
                           "STRICT AS $$\n"
                           "BEGIN\n"
                           "  IF valor !~ '^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$' THEN\n"
                           "    RETURN NULL;\n"
                           "  END IF;\n"
                           "  RETURN to_char(date_trunc('second', valor::timestamp), 'YYYY-MM-DD HH24:MI:SS');\n"
                           "EXCEPTION WHEN others THEN\n"
                           "  RETURN NULL;\n"
                           "END\n"
                           "$$")};
}

bool preparable(Engine engine, const QString &sql)
{
    if (engine == Engine::SQLite)
        return true;
    // Judges by the first word alone, past blanks and opening parentheses: "(SELECT 1)" passes,
    // while CREATE, BEGIN or a statement that opens with a comment does not.
    static const QRegularExpression dml(QStringLiteral("^\\s*\\(*\\s*(SELECT|INSERT|UPDATE|DELETE|WITH|VALUES)\\b"), Insensitive);
    return dml.match(sql).hasMatch();
}

QString writtenOrder(Engine engine, const QString &key)
{
    // The server has no rowid, so there the order has to come from the key the caller names; on
    // SQLite that key is ignored.
    return engine == Engine::SQLite ? QStringLiteral("rowid") : key;
}

QString returning(Engine engine, const QString &column)
{
    // Starts with a space so that it can be added straight to the end of an INSERT, and is empty
    // when there is nothing to ask for.
    return engine == Engine::PostgreSQL && !column.isEmpty() ? QStringLiteral(" RETURNING ") + column : QString();
}

QString beginWrite(Engine engine)
{
    // IMMEDIATE takes SQLite's single write lock at once, so a second writer is met here and not
    // halfway through the work. PostgreSQL locks by row and needs no such step.
    return engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString beginRead(Engine engine)
{
    // At the server's default level each query sees what was committed just before it. REPEATABLE
    // READ holds one snapshot for the whole transaction, as a SQLite read transaction does.
    return engine == Engine::SQLite ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ");
}

}
