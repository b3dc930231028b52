// A recursive-descent parser for the query language.
#include "Query.h"

#include "Failure.h"

#include <QCoreApplication>

namespace lumidex::engine {

namespace {

using namespace EngineErrorNumber;

// Turns a query or search text into a checked tree in two passes: the constructor splits the whole
// text into tokens, then Query or Criteria walks them. The passes share one cursor, m_next; Accept
// methods step past a token that matches and leave it otherwise, while Expect methods raise an
// error instead. Conditions descend from Or through And and Not to Comparison, so AND binds
// tighter than OR, and NOT tighter than AND. Column names become pointers into the column table
// during parsing. A Parser serves one parse, as neither the cursor nor the comparison count is
// reset.
struct Token {
    enum class Type { End, Word, Bracketed, Text, Number, Symbol };
    Type type = Type::End;
    QString text;
};

// Deep enough for any real condition; keeps a hostile text from exhausting the stack.
constexpr int MaxNesting = 200;
// SQLite refuses expressions deeper than 1000; a long AND/OR chain is that deep.
constexpr int MaxComparisons = 400;

class Parser {
public:
    // Splitting comes first, so an unknown character or an unclosed quote is reported ahead of any
    // mistake in the grammar before it.
    Parser(const QString& source, int syntaxErrorNumber, const char* what)
        : m_source(source), m_syntaxError(syntaxErrorNumber), m_what(what)
    {
        Tokenize();
    }

    SelectQuery Query()
    {
        SelectQuery query;
        ExpectKeyword("SELECT");
        query.distinct = AcceptKeyword("DISTINCT");
        query.columns = ColumnList();
        ExpectKeyword("FROM");
        // The name is checked and then dropped: with one table in the catalogue, the tree has no
        // need to carry it.
        CheckTable(Name(QT_TRANSLATE_NOOP("Engine", "a table name after FROM")));
        if (AcceptKeyword("WHERE"))
            query.where = Or(0);
        // One closing semicolon is allowed; a second one fails in ExpectEnd.
        AcceptSymbol(u";");
        ExpectEnd();
        return query;
    }

    // Takes a bare condition, without WHERE or a closing semicolon. An empty text is an error,
    // raised in OperandAt when it meets the End token.
    std::unique_ptr<Condition> Criteria()
    {
        auto condition = Or(0);
        ExpectEnd();
        return condition;
    }

private:
    [[noreturn]] void SyntaxError(const QString& problem) const
    {
        // The three texts go in through one arg call, which fills the places in a single pass;
        // chained calls would take a %2 inside the user's own query for a place to fill.
        Raise(m_syntaxError, QCoreApplication::translate("Engine", "Syntax error in the %1 \"%2\": %3.")
                                 .arg(QCoreApplication::translate("Engine", m_what), m_source, problem));
    }

    void Tokenize();
    void ReadQuoted(qsizetype& at, QChar close, Token::Type type);

    // The list ends with an End token that no method steps past, so there is a token to read here
    // at any point of the parse.
    const Token& Peek() const { return m_tokens[m_next]; }
    QString Shown(const Token& token) const
    {
        return token.type == Token::Type::End ? QCoreApplication::translate("Engine", "the end of the text")
                                              : QStringLiteral("'%1'").arg(token.text);
    }

    bool IsKeyword(const Token& token, const char* keyword) const
    {
        // Bracketed and quoted tokens are never keywords, so [from] can still be read as a name
        // and 'and' as a text.
        return token.type == Token::Type::Word
            && token.text.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0;
    }
    bool IsReserved(const Token& token) const
    {
        for (const char* keyword : {"SELECT", "DISTINCT", "FROM", "WHERE", "AND", "OR", "NOT", "LIKE"}) {
            if (IsKeyword(token, keyword))
                return true;
        }
        return false;
    }
    bool AcceptKeyword(const char* keyword)
    {
        if (!IsKeyword(Peek(), keyword))
            return false;
        ++m_next;
        return true;
    }
    void ExpectKeyword(const char* keyword)
    {
        if (!AcceptKeyword(keyword))
            SyntaxError(QCoreApplication::translate("Engine", "%1 expected where %2 stands").arg(QLatin1StringView(keyword), Shown(Peek())));
    }
    bool AcceptSymbol(QStringView symbol)
    {
        if (Peek().type != Token::Type::Symbol || Peek().text != symbol)
            return false;
        ++m_next;
        return true;
    }
    void ExpectEnd()
    {
        if (Peek().type != Token::Type::End)
            SyntaxError(QCoreApplication::translate("Engine", "unexpected %1").arg(Shown(Peek())));
    }

    bool AtName() const
    {
        return Peek().type == Token::Type::Bracketed || (Peek().type == Token::Type::Word && !IsReserved(Peek()));
    }
    QString Name(const char* expected)
    {
        if (!AtName())
            SyntaxError(QCoreApplication::translate("Engine", "%1 expected where %2 stands")
                            .arg(QCoreApplication::translate("Engine", expected), Shown(Peek())));
        // Brackets were removed while splitting, so [ImageName] and ImageName give the same text
        // here.
        return m_tokens[m_next++].text;
    }

    static void CheckTable(const QString& name)
    {
        if (!IsCatalogueTable(name))
            Raise(NotACatalogue, QCoreApplication::translate("Engine", "The catalogue has no table '%1'; its only table is tblImages.").arg(name));
    }
    static const ColumnDef& Column(const QString& name)
    {
        const ColumnDef* column = FindColumn(name);
        if (!column)
            Raise(UnknownColumn, QCoreApplication::translate("Engine", "The catalogue has no column '%1'.").arg(name));
        return *column;
    }

    // A column, optionally as tblImages.column; `star` allows tblImages.* (null result).
    const ColumnDef* ColumnReference(bool star)
    {
        // Whether this is a table or a column shows only at the next token: in tblImages.ImageName
        // the dot makes it the table.
        const QString first = Name(QT_TRANSLATE_NOOP("Engine", "a column name"));
        if (!AcceptSymbol(u"."))
            return &Column(first);
        CheckTable(first);
        // Conditions pass star as false, so tblImages.* there falls through to Name and is refused
        // for want of a column name.
        if (star && AcceptSymbol(u"*"))
            return nullptr;
        return &Column(Name(QT_TRANSLATE_NOOP("Engine", "a column name after the table name")));
    }

    std::vector<const ColumnDef*> ColumnList()
    {
        std::vector<const ColumnDef*> columns;
        // A bare * must be the whole list: in "*, ImageName" the comma is left standing and Query
        // fails where it expects FROM.
        if (AcceptSymbol(u"*"))
            return AllColumns();
        do {
            const ColumnDef* column = ColumnReference(true);
            if (!column) {
                // tblImages.* may stand among other columns, and repeats are kept: "tblImages.*,
                // ImageName" lists ImageName twice.
                const auto all = AllColumns();
                columns.insert(columns.end(), all.begin(), all.end());
            } else {
                columns.push_back(column);
            }
        } while (AcceptSymbol(u","));
        return columns;
    }
    static std::vector<const ColumnDef*> AllColumns()
    {
        std::vector<const ColumnDef*> columns;
        // By reference, so that the pointers aim at the table's own entries; Recordset later
        // compares columns by address.
        for (const ColumnDef& column : Columns)
            columns.push_back(&column);
        return columns;
    }

    std::unique_ptr<Condition> Joined(Condition::Kind kind, std::unique_ptr<Condition> first,
                                      std::unique_ptr<Condition> second)
    {
        auto node = std::make_unique<Condition>();
        node->kind = kind;
        node->first = std::move(first);
        node->second = std::move(second);
        return node;
    }

    // Builds a tree that leans left: a OR b OR c becomes (a OR b) OR c. The depth is passed on
    // unchanged because a chain loops here instead of recursing; its length is limited by
    // MaxComparisons.
    std::unique_ptr<Condition> Or(int depth)
    {
        auto condition = And(depth);
        while (AcceptKeyword("OR"))
            condition = Joined(Condition::Kind::Or, std::move(condition), And(depth));
        return condition;
    }
    std::unique_ptr<Condition> And(int depth)
    {
        auto condition = Not(depth);
        while (AcceptKeyword("AND"))
            condition = Joined(Condition::Kind::And, std::move(condition), Not(depth));
        return condition;
    }
    // Each NOT and each opening parenthesis adds one to the depth, the two places where the parser
    // calls itself again. 200 parentheses inside one another pass, and the 201st raises an error.
    // NOT takes just the next term, so NOT a = 1 AND b = 2 negates the first comparison alone.
    std::unique_ptr<Condition> Not(int depth)
    {
        if (depth > MaxNesting)
            SyntaxError(QCoreApplication::translate("Engine", "the condition is nested too deeply"));
        if (AcceptKeyword("NOT"))
            return Joined(Condition::Kind::Not, Not(depth + 1), nullptr);
        if (AcceptSymbol(u"(")) {
            auto condition = Or(depth + 1);
            if (!AcceptSymbol(u")"))
                SyntaxError(QCoreApplication::translate("Engine", "')' expected where %1 stands").arg(Shown(Peek())));
            return condition;
        }
        return Comparison();
    }

    std::unique_ptr<Condition> Comparison()
    {
        // Counted over the whole text, whatever the nesting: 400 comparisons pass and the 401st is
        // refused.
        if (++m_comparisons > MaxComparisons)
            SyntaxError(QCoreApplication::translate("Engine", "the condition has too many comparisons"));
        auto node = std::make_unique<Condition>();
        node->left = OperandAt();
        if (AcceptKeyword("LIKE"))
            return Like(std::move(node));
        // The reference stays good after m_next moves, since the token list no longer grows once
        // the constructor is done.
        const Token& token = Peek();
        static constexpr const char* Operators[] = {"=", "<>", "<", "<=", ">", ">="};
        for (const char* op : Operators) {
            // op keeps a pointer to a string literal, which lives as long as the program, so the
            // tree may outlive the parser.
            if (token.type == Token::Type::Symbol && token.text == QLatin1StringView(op))
                node->op = op;
        }
        // If no operator matched, op still holds its default "=", which then differs from the
        // token's text, so one test catches both a wrong symbol and a token of another type.
        if (token.type != Token::Type::Symbol || token.text != QLatin1StringView(node->op))
            SyntaxError(QCoreApplication::translate("Engine", "a comparison (=, <>, <, <=, >, >=) expected where %1 stands").arg(Shown(token)));
        ++m_next;
        node->right = OperandAt();
        return node;
    }

    // <text column> LIKE '<pattern>', the pattern in the catalogue's own form: * any run of
    // characters, ? any one, [c] the character c itself. It becomes the SQL form every store
    // takes with a backslash escape: % and _ wildcards, and \%, \_, \\ for themselves.
    std::unique_ptr<Condition> Like(std::unique_ptr<Condition> node)
    {
        // The left side must be a text column; a literal there, or a number or date column, is
        // refused.
        const auto* column = std::get_if<const ColumnDef*>(&node->left);
        if (!column || (*column)->kind != ColumnKind::Text)
            SyntaxError(QCoreApplication::translate("Engine", "LIKE compares a text column"));
        if (Peek().type != Token::Type::Text)
            SyntaxError(QCoreApplication::translate("Engine", "a text pattern expected after LIKE where %1 stands").arg(Shown(Peek())));
        node->op = "LIKE";
        node->right = QVariant(SqlPattern(m_tokens[m_next++].text));
        return node;
    }

    // Example: *50%[*]? becomes %50\%*_ since the star turns into %, the plain percent sign gets a
    // backslash, the bracketed star stays a star and the question mark turns into _.
    QString SqlPattern(const QString& pattern) const
    {
        QString sql;
        for (qsizetype at = 0; at < pattern.size(); ++at) {
            QChar c = pattern[at];
            if (c == u'*' || c == u'?') {
                sql += c == u'*' ? u'%' : u'_';
                continue;
            }
            if (c == u'[') {
                // Exactly one character fits between the brackets, so [ab] is refused, while []]
                // stands for a closing bracket.
                if (at + 2 >= pattern.size() || pattern[at + 2] != u']')
                    SyntaxError(QCoreApplication::translate("Engine", "a pattern's [ holds one character and its ]"));
                c = pattern[at + 1];
                // Skips the character and its bracket, the loop's own step having passed the [.
                // The character escapes the wildcard test above but not the escaping below, so [%]
                // gives \%.
                at += 2;
            } else if (c == u'#') {
                SyntaxError(QCoreApplication::translate("Engine", "the pattern character # is not supported; [#] stands for itself"));
            }
            if (c == u'%' || c == u'_' || c == u'\\')
                sql += u'\\';
            sql += c;
        }
        return sql;
    }

    // Reads one side of a comparison: a quoted text becomes a QString, whole digits a qint64, and
    // anything else must be a column. Double quotes make a text too, never a column name.
    Operand OperandAt()
    {
        const Token& token = Peek();
        if (token.type == Token::Type::Text) {
            ++m_next;
            return QVariant(token.text);
        }
        const bool negative = AcceptSymbol(u"-");
        if (Peek().type == Token::Type::Number) {
            bool ok = false;
            // The minus sign joins the digits before conversion, because the lowest qint64,
            // -9223372036854775808, has digits that do not fit without it.
            const qint64 value = (negative ? u'-' + Peek().text : Peek().text).toLongLong(&ok);
            if (!ok)
                SyntaxError(QCoreApplication::translate("Engine", "the number %1 is too large").arg(Peek().text));
            ++m_next;
            return QVariant::fromValue<qint64>(value);
        }
        if (negative)
            SyntaxError(QCoreApplication::translate("Engine", "a number expected after '-'"));
        if (!AtName())
            SyntaxError(QCoreApplication::translate("Engine", "a column name or a value expected where %1 stands").arg(Shown(token)));
        return ColumnReference(false);
    }

    QString m_source;
    // The error number and wording for this use, letting queries and search conditions share one
    // grammar.
    int m_syntaxError;
    const char* m_what;
    std::vector<Token> m_tokens;
    std::size_t m_next = 0;
    int m_comparisons = 0;
};

// Enters with `at` on the opening quote and leaves it just past the closing one. 'it''s' yields
// it's; brackets have no such doubling, so a bracketed name cannot contain ].
void Parser::ReadQuoted(qsizetype& at, QChar close, Token::Type type)
{
    Token token{type, {}};
    const bool doubling = type == Token::Type::Text;  // '' and "" stand for one quote
    for (++at; at < m_source.size(); ++at) {
        const QChar c = m_source[at];
        if (c != close) {
            token.text += c;
        } else if (doubling && at + 1 < m_source.size() && m_source[at + 1] == close) {
            token.text += c;
            ++at;
        } else {
            ++at;
            m_tokens.push_back(std::move(token));
            return;
        }
    }
    SyntaxError(type == Token::Type::Text ? QCoreApplication::translate("Engine", "a text value is missing its closing quote")
                                          : QCoreApplication::translate("Engine", "a name in brackets is missing its ']'"));
}

void Parser::Tokenize()
{
    const QString& s = m_source;
    qsizetype at = 0;
    while (at < s.size()) {
        const QChar c = s[at];
        if (c.isSpace()) {
            ++at;
        } else if (c == u'\'' || c == u'"') {
            ReadQuoted(at, c, Token::Type::Text);
        } else if (c == u'[') {
            ReadQuoted(at, u']', Token::Type::Bracketed);
        } else if (c.isDigit()) {
            // Digits alone make a number: 1.5 splits into 1, a dot and 5, and a leading minus is a
            // symbol of its own that OperandAt joins on.
            const qsizetype start = at;
            while (at < s.size() && s[at].isDigit())
                ++at;
            m_tokens.push_back({Token::Type::Number, s.mid(start, at - start)});
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = at;
            while (at < s.size() && (s[at].isLetterOrNumber() || s[at] == u'_'))
                ++at;
            m_tokens.push_back({Token::Type::Word, s.mid(start, at - start)});
        } else if (QStringView(u"<>=").contains(c)) {
            // Two characters are tried before one, or <= would be read as < followed by =.
            const QString two = s.mid(at, 2);
            const bool pair = two == u"<>" || two == u"<=" || two == u">=";
            m_tokens.push_back({Token::Type::Symbol, pair ? two : QString(c)});
            at += pair ? 2 : 1;
        } else if (QStringView(u"(),.*-;").contains(c)) {
            m_tokens.push_back({Token::Type::Symbol, QString(c)});
            ++at;
        } else {
            SyntaxError(QCoreApplication::translate("Engine", "the character '%1' is not understood").arg(c));
        }
    }
    // The end mark that lets the parsing methods look at the next token without testing for the
    // end of the list.
    m_tokens.push_back({Token::Type::End, {}});
}

} // namespace

SelectQuery ParseQuery(const QString& text)
{
    return Parser(text, QuerySyntax, QT_TRANSLATE_NOOP("Engine", "query")).Query();
}

// Bad grammar raises CriteriaSyntax here, where ParseQuery raises QuerySyntax; an unknown column
// raises UnknownColumn in either.
std::unique_ptr<Condition> ParseCriteria(const QString& text)
{
    return Parser(text, CriteriaSyntax, QT_TRANSLATE_NOOP("Engine", "search condition")).Criteria();
}

} // namespace lumidex::engine
