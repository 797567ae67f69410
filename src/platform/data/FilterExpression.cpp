/*
 * Compiles a filter text into a tree of nodes and tests rows against it. compile runs the
 * tokenizer and a recursive-descent parser, which resolves field names to cell positions and
 * converts literals to field types, so that work is not repeated for each row. matches then walks
 * the tree over an array of cells, which must have the layout the resolver described at compile
 * time. requiredEqualities reads the same tree for integer conditions a matching row cannot do
 * without. Syntax errors and unknown fields throw DataSetError during compile.
 */
#include "FilterExpression.h"

#include "DataSetError.h"
#include "FieldFormat.h"
#include "RowOrder.h"

#include <QList>

struct FilterExpression::Node
{
    enum class Kind { And, Or, Not, Compare, IsNull };
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
    // Either a field or a literal: when field is set, literal is ignored.
    struct Operand
    {
        std::optional<FieldRef> field;
        QVariant literal;
    };

    // Has no default, so the code that creates a node must set it; evaluate depends on it to know
    // which members are filled.
    Kind kind;
    std::unique_ptr<Node> left, right; // And, Or; Not uses left
    Op op = Op::Eq;
    Operand a, b;                      // Compare; IsNull uses a
    bool negated = false;              // IS NOT NULL
};

namespace {

using Node = FilterExpression::Node;

struct Token
{
    enum class Type { Name, Number, String, Symbol, End } type;
    QString text;
    // Zero-based start in the filter text; syntaxError adds 1 for the reader.
    int position;
};

DataSetError syntaxError(const QString &text, int position, const QString &what)
{
    return DataSetError(QStringLiteral("Invalid filter expression '%1' at position %2: %3")
                            .arg(text)
                            .arg(position + 1)
                            .arg(what));
}

// Keywords come out as plain names, and it is the parser that recognizes them. A minus sign is a
// symbol of its own, so number tokens have no sign.
QList<Token> tokenize(const QString &text)
{
    QList<Token> tokens;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString value;
            int j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    throw syntaxError(text, i, QStringLiteral("unterminated string"));
                if (text.at(j) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the string: 'a''b' gives a'b.
                    // Skipping the second one keeps it from closing the string.
                    if (j + 1 < n && text.at(j + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                value += text.at(j);
            }
            tokens.append({Token::Type::String, value, i});
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            // Brackets allow names with spaces or other characters the plain form cannot hold; the
            // token's text leaves the brackets out.
            const auto end = text.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                throw syntaxError(text, i, QStringLiteral("unterminated field name"));
            tokens.append({Token::Type::Name, text.mid(i + 1, end - i - 1), i});
            i = int(end) + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text.at(i + 1).isDigit())) {
            int j = i;
            // Takes digits and points greedily, so "1.2.3" is a single token, which numberValue
            // later refuses.
            while (j < n && (text.at(j).isDigit() || text.at(j) == QLatin1Char('.')))
                ++j;
            tokens.append({Token::Type::Number, text.mid(i, j - i), i});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
                ++j;
            tokens.append({Token::Type::Name, text.mid(i, j - i), i});
            i = j;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            // Joins "<=", ">=" and "<>" into one token, so the parser can compare whole symbols
            // and need not try the longer ones first.
            const bool two = i + 1 < n
                && (text.at(i + 1) == QLatin1Char('=') || (c == QLatin1Char('<') && text.at(i + 1) == QLatin1Char('>')));
            tokens.append({Token::Type::Symbol, text.mid(i, two ? 2 : 1), i});
            i += two ? 2 : 1;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('(') || c == QLatin1Char(')')
                   || c == QLatin1Char('-')) {
            tokens.append({Token::Type::Symbol, QString(c), i});
            ++i;
        } else {
            throw syntaxError(text, i, QStringLiteral("unexpected character '%1'").arg(c));
        }
    }
    // The closing token lets peek() work at the end of the text and gives "expected" errors a
    // position there.
    tokens.append({Token::Type::End, QString(), int(n)});
    return tokens;
}

// Brings a literal to the type of the field it is compared with.
QVariant asType(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return value;
    // The errors are swallowed, which is why no field name is passed. A literal 'abc' against an
    // integer field becomes null.
    try {
        if (value.typeId() == QMetaType::QString)
            return stringToValue(value.toString(), type, QString());
        return coerceValue(value, type, QString());
    } catch (const DataSetError &) {
        return {};
    }
}

// Compared with a field, a literal takes the field's type once, here; one
// that does not fit it becomes null, so the comparison is false.
void settleLiterals(Node &node)
{
    // Two fields or two literals are left as they are; compare picks a type for them.
    if (node.a.field && !node.b.field)
        node.b.literal = asType(node.b.literal, node.a.field->type);
    else if (node.b.field && !node.a.field)
        node.a.literal = asType(node.a.literal, node.b.field->type);
}

class Parser
{
public:
    // Tokenizing happens in the initializer, so a bad character or an unclosed string throws
    // before parsing starts. The resolver is held by reference and must outlive the parser.
    Parser(const QString &text, const FilterExpression::Resolver &resolve)
        : m_text(text), m_tokens(tokenize(text)), m_resolve(resolve)
    {
    }

    std::unique_ptr<Node> parse()
    {
        auto root = orExpr();
        // Without this test, leftovers such as the second condition in "a = 1 b = 2" would be
        // ignored.
        if (peek().type != Token::Type::End)
            throw syntaxError(m_text, peek().position, QStringLiteral("unexpected '%1'").arg(peek().text));
        return root;
    }

private:
    const Token &peek() const { return m_tokens.at(m_pos); }
    bool isKeyword(const char *word) const
    {
        return peek().type == Token::Type::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *symbol) const
    {
        return peek().type == Token::Type::Symbol && peek().text == QLatin1String(symbol);
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    // Lowest precedence: each level calls the next tighter one, so "a = 1 or b = 2 and c = 3"
    // becomes Or(a = 1, And(b = 2, c = 3)). The loops make chains of one operator group from the
    // left.
    std::unique_ptr<Node> orExpr()
    {
        auto node = andExpr();
        while (isKeyword("or")) {
            ++m_pos;
            node = binary(Node::Kind::Or, std::move(node), andExpr());
        }
        return node;
    }

    std::unique_ptr<Node> andExpr()
    {
        auto node = notExpr();
        while (isKeyword("and")) {
            ++m_pos;
            node = binary(Node::Kind::And, std::move(node), notExpr());
        }
        return node;
    }

    std::unique_ptr<Node> notExpr()
    {
        if (isKeyword("not")) {
            ++m_pos;
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Not;
            // Recursion allows "not not", and NOT binds tighter than AND: "not a = 1 and b = 2"
            // negates the first comparison only.
            node->left = notExpr();
            return node;
        }
        return primary();
    }

    std::unique_ptr<Node> primary()
    {
        // Parentheses hold a whole condition, not a value, so "(a) = 1" fails with "comparison
        // expected".
        if (isSymbol("(")) {
            ++m_pos;
            auto node = orExpr();
            if (!isSymbol(")"))
                throw syntaxError(m_text, peek().position, QStringLiteral("')' expected"));
            ++m_pos;
            return node;
        }
        auto node = std::make_unique<Node>();
        node->a = operand();
        if (isKeyword("is")) {
            ++m_pos;
            node->kind = Node::Kind::IsNull;
            if (isKeyword("not")) {
                ++m_pos;
                node->negated = true;
            }
            if (!isKeyword("null"))
                throw syntaxError(m_text, peek().position, QStringLiteral("NULL expected"));
            ++m_pos;
            return node;
        }
        static const QList<QPair<QString, Node::Op>> ops = {
            {QStringLiteral("="), Node::Op::Eq},  {QStringLiteral("<>"), Node::Op::Ne},
            {QStringLiteral("<"), Node::Op::Lt},  {QStringLiteral(">"), Node::Op::Gt},
            {QStringLiteral("<="), Node::Op::Le}, {QStringLiteral(">="), Node::Op::Ge},
        };
        node->kind = Node::Kind::Compare;
        for (const auto &[symbol, op] : ops) {
            if (peek().type == Token::Type::Symbol && peek().text == symbol) {
                ++m_pos;
                node->op = op;
                node->b = operand();
                // Both operands must be in place by now, since either side can supply the type: "5
                // = campo" works like "campo = 5".
                settleLiterals(*node);
                return node;
            }
        }
        throw syntaxError(m_text, peek().position, QStringLiteral("comparison expected"));
    }

    Node::Operand operand()
    {
        const Token token = peek();
        Node::Operand out;
        if (token.type == Token::Type::Symbol && token.text == QLatin1String("-")) {
            ++m_pos;
            if (peek().type != Token::Type::Number)
                throw syntaxError(m_text, peek().position, QStringLiteral("number expected"));
            out.literal = -numberValue(peek());
            ++m_pos;
            return out;
        }
        // Steps over the token before it is judged. If it was the End token, peek() would now read
        // past the list, so the code below uses the saved copy.
        ++m_pos;
        switch (token.type) {
        case Token::Type::Number:
            out.literal = numberValue(token);
            return out;
        case Token::Type::String:
            out.literal = token.text;
            return out;
        case Token::Type::Name:
            out.field = m_resolve(token.text);
            if (!out.field)
                throw DataSetError(QStringLiteral("Field '%1' not found").arg(token.text));
            return out;
        default:
            throw syntaxError(m_text, token.position, QStringLiteral("value expected"));
        }
    }

    // A number token's value. Whole numbers, the common case of a filter
    // built for a key, are read digit by digit: exact below 2^53, and a
    // fraction of what the general conversion costs.
    double numberValue(const Token &token) const
    {
        constexpr qsizetype ExactDigits = 15;
        if (token.text.size() <= ExactDigits) {
            qint64 whole = 0;
            bool digitsOnly = true;
            for (const QChar c : token.text) {
                // Tested against '0' to '9' and not with isDigit, which accepts other scripts'
                // digits, for which the subtraction below would give wrong values.
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                    digitsOnly = false;
                    break;
                }
                whole = whole * 10 + (c.unicode() - '0');
            }
            if (digitsOnly)
                return double(whole);
        }
        bool ok = false;
        const double value = token.text.toDouble(&ok);
        if (!ok)
            throw syntaxError(m_text, token.position, QStringLiteral("invalid number"));
        return value;
    }

    QString m_text;
    QList<Token> m_tokens;
    const FilterExpression::Resolver &m_resolve;
    int m_pos = 0;
};

// Returns a reference, so no cell is copied while rows are tested; it lives only as long as the
// cells and the tree.
const QVariant &valueOf(const Node::Operand &operand, const QVariant *cells)
{
    return operand.field ? cells[operand.field->cell] : operand.literal;
}

bool compare(const Node &node, const QVariant *cells, bool caseInsensitive)
{
    const QVariant &a = valueOf(node.a, cells);
    const QVariant &b = valueOf(node.b, cells);
    // Between two fields, the left one's type rules. Without a field the type is Unknown, and two
    // numbers compare as Float, anything else as text.
    FieldType type = node.a.field ? node.a.field->type : node.b.field ? node.b.field->type : FieldType::Unknown;
    if (type == FieldType::Unknown)
        type = a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double ? FieldType::Float : FieldType::String;
    // A text field holds no empty text: empty is null. So, for text, null and
    // '' are alike ("campo <> ''" finds the rows that hold text); any other
    // comparison with null is false.
    const bool text = isTextType(type);
    if (!text && (a.isNull() || b.isNull()))
        return false;
    // A null cell's toString() is empty, which is what makes null equal to '' for text. It also
    // sorts first, so "campo < 'a'" matches null cells.
    const int r = text ? QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
                       : compareValues(a, b, type, caseInsensitive);
    switch (node.op) {
    case Node::Op::Eq: return r == 0;
    case Node::Op::Ne: return r != 0;
    case Node::Op::Lt: return r < 0;
    case Node::Op::Gt: return r > 0;
    case Node::Op::Le: return r <= 0;
    case Node::Op::Ge: return r >= 0;
    }
    return false;
}

bool evaluate(const Node &node, const QVariant *cells, bool caseInsensitive)
{
    switch (node.kind) {
    case Node::Kind::And:
        return evaluate(*node.left, cells, caseInsensitive) && evaluate(*node.right, cells, caseInsensitive);
    case Node::Kind::Or:
        return evaluate(*node.left, cells, caseInsensitive) || evaluate(*node.right, cells, caseInsensitive);
    case Node::Kind::Not:
        // Plain true or false, without SQL's unknown: for a null number field "campo = 1" is
        // false, so "not campo = 1" is true.
        return !evaluate(*node.left, cells, caseInsensitive);
    case Node::Kind::IsNull:
        // For a null cell IS NULL gives true != false, which is true, and IS NOT NULL gives true
        // != true, which is false.
        return valueOf(node.a, cells).isNull() != node.negated;
    case Node::Kind::Compare:
        return compare(node, cells, caseInsensitive);
    }
    return false;
}

// Descends through AND only, because a condition under OR or NOT need not hold in a matching row.
// "a = 1 and (b = 2 or c = 3)" yields just a = 1 when a is an integer field.
void equalitiesIn(const Node &node, std::vector<FilterExpression::Equality> &found)
{
    if (node.kind == Node::Kind::And) {
        equalitiesIn(*node.left, found);
        equalitiesIn(*node.right, found);
        return;
    }
    // Needs exactly one field and one literal; which side the field is on does not matter.
    if (node.kind != Node::Kind::Compare || node.op != Node::Op::Eq || bool(node.a.field) == bool(node.b.field))
        return;
    const Node::Operand &field = node.a.field ? node.a : node.b;
    const Node::Operand &literal = node.a.field ? node.b : node.a;
    switch (field.field->type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        break;
    default:
        return;
    }
    // A null literal makes the comparison false for an integer field, so it offers no value to
    // look for. Others were already converted to int by settleLiterals.
    if (!literal.literal.isNull())
        found.push_back({field.field->cell, literal.literal});
}

} // namespace

// These are defaulted here, where Node is a complete type, because a unique_ptr needs the full
// definition to delete what it owns.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

FilterExpression FilterExpression::compile(const QString &text, const Resolver &resolve, bool caseInsensitive)
{
    FilterExpression out;
    out.m_caseInsensitive = caseInsensitive;
    // Blank text leaves the tree empty, which matches treats as "accept the row". The resolver is
    // used only during this call.
    if (!text.trimmed().isEmpty())
        out.m_root = Parser(text, resolve).parse();
    return out;
}

bool FilterExpression::matches(const QVariant *cells) const
{
    return !m_root || evaluate(*m_root, cells, m_caseInsensitive);
}

// The equalities are necessary but not sufficient: they can narrow a search, but candidates must
// still pass matches. "a = 1 and a = 2" returns both entries.
std::vector<FilterExpression::Equality> FilterExpression::requiredEqualities() const
{
    std::vector<Equality> found;
    if (m_root)
        equalitiesIn(*m_root, found);
    return found;
}
