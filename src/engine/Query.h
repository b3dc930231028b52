// The query language of record sources and FindFirst criteria:
//   Select [DISTINCT] <* | column, ...> FROM tblImages [WHERE <condition>]
// where a condition compares columns and literals (=, <>, <, <=, >, >=), or matches a text
// column against a pattern (ImageName LIKE '*part*', letter case ignored), joined by AND, OR,
// NOT and parentheses. Texts are parsed into a small tree; each store turns the tree into its own
// statements with identifiers from the fixed column table only and every literal as a bound
// value, so no character of a query text can change what a statement does.
#pragma once

#include "Schema.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <variant>
#include <vector>

namespace lumidex::engine {

// A literal: qint64 or QString, ready to bind.
using Operand = std::variant<const ColumnDef*, QVariant>;

struct Condition {
    enum class Kind { Compare, And, Or, Not };
    Kind kind = Kind::Compare;
    // For Compare: one of = <> < <= > >=, or LIKE: a text column on the left, on the right the
    // pattern in SQL's form (% and _ wildcards, \ escaping the next character), matched
    // without regard to letter case.
    const char* op = "=";
    Operand left;
    Operand right;
    std::unique_ptr<Condition> first;        // for And, Or, Not
    std::unique_ptr<Condition> second;       // for And, Or
};

struct SelectQuery {
    bool distinct = false;
    std::vector<const ColumnDef*> columns;
    std::unique_ptr<Condition> where;        // null: every record
};

// QuerySyntax, UnknownColumn or NotACatalogue (another table) on a text it cannot accept.
SelectQuery ParseQuery(const QString& text);
// CriteriaSyntax or UnknownColumn on a text it cannot accept.
std::unique_ptr<Condition> ParseCriteria(const QString& text);

} // namespace lumidex::engine
