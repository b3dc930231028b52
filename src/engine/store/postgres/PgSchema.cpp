// Tables, marker and conditions of a catalogue on a server.
#include "PgSchema.h"

#include "Failure.h"

#include <libpq-fe.h>

#include <algorithm>
#include <vector>

#include <QCoreApplication>

namespace lumidex::engine::pg {

using namespace EngineErrorNumber;

namespace {

// Backslashes and other characters pass through untouched; only the double quote is special. A
// schema named a"b becomes "a""b", and mixed case survives because the result is quoted whatever
// the name looks like.
QByteArray QuoteIdentifier(const QString& name)
{
    // The double-quote rule is all there is to a PostgreSQL identifier: "" inside, "..." around.
    QByteArray quoted = name.toUtf8();
    // Doubling comes before the outer quotes are added; the other way round would double those as
    // well and break the identifier.
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// The type an operand has once it is SQL, not the type of the stored column: a date is Text here
// because ColumnSql prints it with to_char.
enum class Kind { Number, Text, Bytes };

// Must agree with what OperandSql writes for the same operand, since AppendCondition decides from
// this answer alone whether a cast is needed. A new ColumnKind needs a case here: falling out of
// the switch with a column operand reaches std::get<QVariant>, which throws.
Kind KindOf(const Operand& operand)
{
    if (const auto* column = std::get_if<const ColumnDef*>(&operand)) {
        switch ((*column)->kind) {
        case ColumnKind::Int16:
            return Kind::Number;
        case ColumnKind::Blob:
            return Kind::Bytes;
        case ColumnKind::Text:
        case ColumnKind::DateTime:
            return Kind::Text;
        }
    }
    // A literal is either a string or treated as a number, matching the two branches of
    // OperandSql; a literal is never Bytes.
    return std::get<QVariant>(operand).typeId() == QMetaType::QString ? Kind::Text : Kind::Number;
}

// Writes one operand and, for a literal, appends its value to `params`. The placeholder's number
// is the count after the append, so the first text literal of an empty Params gives ($1::text
// COLLATE "C"). The calls must therefore run once per operand, in the order wanted for the
// numbers. A column adds no parameter.
QByteArray OperandSql(const Operand& operand, const Tables& tables, Params& params)
{
    if (const auto* column = std::get_if<const ColumnDef*>(&operand))
        return ColumnSql(**column, tables);
    const QVariant& value = std::get<QVariant>(operand);
    if (value.typeId() == QMetaType::QString) {
        params.Text(value.toString());
        return "($" + QByteArray::number(params.Count()) + "::text COLLATE \"C\")";
    }
    // The cast settles the type of the placeholder, so it does not depend on what the server
    // infers from the other side of the operator.
    params.Int(value.toLongLong());
    return "$" + QByteArray::number(params.Count()) + "::bigint";
}

// Operands of different kinds meet as text (or as bytes beside a thumbnail), so a condition a
// file catalogue accepts never makes the server refuse the statement.
QByteArray As(Kind wanted, Kind kind, const QByteArray& sql)
{
    // Operands of one kind are left bare, so a plain column compared with its own type can still
    // be served by an index on it.
    if (wanted == kind)
        return sql;
    // The text of the operand becomes its UTF-8 bytes: the number 12 beside a thumbnail is
    // compared as the two bytes of '12'.
    if (wanted == Kind::Bytes)
        return "convert_to((" + sql + ")::text, 'UTF8')";
    // Reached for a number that meets a text. The comparison is then by characters: 100 < '20' is
    // true, because '1' sorts before '2'.
    return "((" + sql + ")::text COLLATE \"C\")";
}

// ILIKE on the bytes' own order ("C"), which folds the case of ASCII letters as a file's LIKE
// does; the escape comes bound, so no server setting changes what a backslash means.
void AppendLike(const Condition& condition, const Tables& tables, Params& params, QByteArray& sql)
{
    // Pattern and escape take consecutive numbers. With an empty Params, a text column on the left
    // and the pattern a% on the right, the pattern is $1, the backslash $2, and the tail reads
    // ILIKE ($1::text COLLATE "C") ESCAPE $2::text.
    sql += OperandSql(condition.left, tables, params);
    sql += " ILIKE ";
    sql += OperandSql(condition.right, tables, params);
    params.Text(QStringLiteral("\\"));
    sql += " ESCAPE $" + QByteArray::number(params.Count()) + "::text";
}

// Walks the condition tree depth first, left before right, appending SQL and parameters together
// so that the placeholders count up in reading order. Not needs `first`; And and Or need both
// `first` and `second`, for they are dereferenced without a test.
void AppendCondition(const Condition& condition, const Tables& tables, Params& params, QByteArray& sql)
{
    // Each node brings its own parentheses, so the shape of the tree decides the grouping and
    // SQL's precedence of NOT, AND and OR never does. Not over Or of a and b comes out as (NOT
    // ((a) OR (b))).
    sql += '(';
    switch (condition.kind) {
    case Condition::Kind::Compare: {
        // LIKE leaves before the kinds are compared: it needs the extra ESCAPE parameter and has
        // its own operator text.
        if (qstrcmp(condition.op, "LIKE") == 0) {
            AppendLike(condition, tables, params, sql);
            break;
        }
        const Kind left = KindOf(condition.left);
        const Kind right = KindOf(condition.right);
        // The common kind is the operands' own when they agree, Bytes when either is Bytes, and
        // Text for what is left, a number beside a text. A number column against the literal '120'
        // thus has its column side cast to text, while the literal stays as it is.
        const Kind common = left == right ? left : (left == Kind::Bytes || right == Kind::Bytes ? Kind::Bytes : Kind::Text);
        // Left and right are written in separate statements on purpose of order: within one
        // expression C++ would not fix which OperandSql call binds its parameter first, and the
        // numbers could swap from one compiler to another.
        sql += As(common, left, OperandSql(condition.left, tables, params));
        sql += ' ';
        // An operator cannot be a bound parameter, so `op` enters the statement as it stands and
        // has to be valid SQL between two operands; only the values are bound.
        sql += condition.op;
        sql += ' ';
        sql += As(common, right, OperandSql(condition.right, tables, params));
        break;
    }
    case Condition::Kind::Not:
        sql += "NOT ";
        AppendCondition(*condition.first, tables, params, sql);
        break;
    case Condition::Kind::And:
    case Condition::Kind::Or:
        AppendCondition(*condition.first, tables, params, sql);
        sql += condition.kind == Condition::Kind::And ? " AND " : " OR ";
        AppendCondition(*condition.second, tables, params, sql);
        break;
    }
    sql += ')';
}

} // namespace

// Holds the quoted names once, ready to be pasted into statements: a schema photos gives
// "photos"."tblImages". The other three initialisers read `schema`, and members are initialised in
// the order of their declaration, so `schema` must stay declared before them.
Tables::Tables(const QString& schemaName)
    : schema(QuoteIdentifier(schemaName)),
      images(schema + ".\"tblImages\""),
      thumbnails(schema + ".\"tblThumbnails\""),
      marker(schema + ".\"tblCatalogue\"")
{
}

// Lists whatever pg_class holds for the schema, which includes indexes, sequences and views as
// well as tables. An empty list is what CreateCatalogueTables takes as permission to build there,
// so narrowing this query to tables would let it build beside a stray view.
QStringList ReadSchemaRelations(PgConnection& connection)
{
    Params params;
    // The bare name, not the quoted identifier: it is compared as a value with nspname.
    params.Text(connection.Schema());
    const Result result = connection.Exec("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                          "WHERE n.nspname = $1 ORDER BY c.relname",
                                          params);
    QStringList relations;
    for (int row = 0; row < result.Rows(); ++row)
        relations << result.Text(row, 0);
    return relations;
}

namespace {

// The parts of a schema's description, in the order the description lists them.
enum Part { Relation, Column, Constraint, Index, Trigger, Rule, Policy, Reference, Sequence };

// One line of a description: a relation's kind (Relation) or one thing on it. `name` is the
// column's name for a Column line.
struct ShapeLine {
    // A Part value, kept as an int because it comes straight from the first column of ShapeSql.
    // The literals 0 to 8 in that query and the order of the enum must change together;
    // OtherObjectsItem also relies on Relation, Column and Constraint being the three lowest.
    int part;
    QString relation;
    // Empty on every line that is not a Column, in the query and in FormatShape alike. It takes
    // part in the equality below, so filling it on one side only would make equal objects differ.
    QString name;
    // The definition as the server words it, or the kind for a Relation line. Comparison is exact,
    // so a single space of difference counts as a different object.
    QString text;
    bool operator==(const ShapeLine&) const = default;
};
using Shape = std::vector<ShapeLine>;

// The order is the one in which TablesItem reports. These names also decide which relations count
// as the catalogue's own, and CheckIsCatalogue asks for each of them before it reads the marker.
const QStringList FormatTables{QStringLiteral("tblImages"), QStringLiteral("tblThumbnails"), QStringLiteral("tblCatalogue")};
// The name PostgreSQL derives by itself for the identity column: table, column, then seq. The DDL
// never spells it, so renaming the table or its ID column changes this name too.
const QString IdentitySequence = QStringLiteral("tblImages_ID_seq");

// What CreateCatalogueTables makes, described as ShapeSql describes it; a fresh catalogue is
// compared with this by the tests of every server store.
const Shape& FormatShape()
{
    // Built on the first call and shared afterwards; initialisation of a local static is
    // thread-safe, and nothing changes the list later.
    static const Shape shape = [] {
        const QString images = QStringLiteral("tblImages"), thumbnails = QStringLiteral("tblThumbnails"),
                      marker = QStringLiteral("tblCatalogue");
        // Always puts quotes around the name, while ShapeSql uses quote_ident, which quotes only
        // where needed. The two agree because every column of the format has a capital letter; a
        // plain lower-case column added here would come back unquoted and never match.
        const auto column = [](const QString& table, const char* name, const char* rest) {
            return ShapeLine{Column, table, QString::fromLatin1(name),
                             u'"' + QString::fromLatin1(name) + u'"' + u' ' + QString::fromLatin1(rest)};
        };
        const auto line = [](Part part, const QString& table, const char* text) {
            return ShapeLine{part, table, {}, QString::fromLatin1(text)};
        };
        // Any change to the DDL in CreateCatalogueTables needs the matching change here, or a
        // freshly made catalogue is refused. The Column lines must stand in the table's column
        // order, because ColumnNames reads them in sequence; the other lines are looked up by
        // equality and may stand in any order.
        return Shape{
            line(Relation, images, "a table"),
            line(Relation, IdentitySequence, "a sequence"),
            line(Relation, thumbnails, "a table"),
            line(Relation, marker, "a table"),
            column(images, "ID", "bigint NOT NULL GENERATED BY DEFAULT AS IDENTITY STORAGE PLAIN"),
            column(images, "ImageName", "text COLLATE \"C\" NOT NULL STORAGE EXTENDED"),
            column(images, "ImageHeight", "integer STORAGE PLAIN"),
            column(images, "ImageWidth", "integer STORAGE PLAIN"),
            column(images, "ImageDate", "timestamp without time zone STORAGE PLAIN"),
            column(images, "ThumbnailDate", "timestamp without time zone STORAGE PLAIN"),
            column(images, "ThumbnailSize", "integer STORAGE PLAIN"),
            column(thumbnails, "ID", "bigint NOT NULL STORAGE PLAIN"),
            column(thumbnails, "ThumbnailImage", "bytea STORAGE EXTERNAL"),
            column(marker, "One", "boolean NOT NULL DEFAULT true STORAGE PLAIN"),
            column(marker, "Application", "text NOT NULL STORAGE EXTENDED"),
            column(marker, "FormatVersion", "integer NOT NULL STORAGE PLAIN"),
            column(marker, "Complete", "boolean NOT NULL STORAGE PLAIN"),
            line(Constraint, images, "CONSTRAINT \"tblImages_pkey\" PRIMARY KEY (\"ID\")"),
            line(Constraint, thumbnails, "CONSTRAINT \"tblThumbnails_ID_fkey\" FOREIGN KEY (\"ID\") REFERENCES "
                                         "\"tblImages\"(\"ID\") ON DELETE CASCADE"),
            line(Constraint, thumbnails, "CONSTRAINT \"tblThumbnails_pkey\" PRIMARY KEY (\"ID\")"),
            line(Constraint, marker, "CONSTRAINT \"tblCatalogue_One_check\" CHECK (\"One\")"),
            line(Constraint, marker, "CONSTRAINT \"tblCatalogue_pkey\" PRIMARY KEY (\"One\")"),
            line(Index, images, "CREATE UNIQUE INDEX \"tblImages_pkey\" ON \"tblImages\" USING btree (\"ID\")"),
            line(Index, images, "CREATE INDEX \"tblImages_ImageName_ThumbnailSize\" ON \"tblImages\" USING btree "
                                "(\"ImageName\", \"ThumbnailSize\")"),
            line(Index, images, "CREATE INDEX \"tblImages_ThumbnailSize\" ON \"tblImages\" USING btree "
                                "(\"ThumbnailSize\", \"ID\")"),
            line(Index, thumbnails, "CREATE UNIQUE INDEX \"tblThumbnails_pkey\" ON \"tblThumbnails\" USING btree (\"ID\")"),
            line(Index, marker, "CREATE UNIQUE INDEX \"tblCatalogue_pkey\" ON \"tblCatalogue\" USING btree (\"One\")"),
            // The foreign key's own triggers, enabled: its cascade removes a record's thumbnail.
            line(Trigger, images, "trigger of \"tblThumbnails_ID_fkey\" (type 9) \"RI_FKey_cascade_del\" enabled O"),
            line(Trigger, images, "trigger of \"tblThumbnails_ID_fkey\" (type 17) \"RI_FKey_noaction_upd\" enabled O"),
            line(Trigger, thumbnails, "trigger of \"tblThumbnails_ID_fkey\" (type 5) \"RI_FKey_check_ins\" enabled O"),
            line(Trigger, thumbnails, "trigger of \"tblThumbnails_ID_fkey\" (type 17) \"RI_FKey_check_upd\" enabled O"),
            line(Sequence, IdentitySequence, "bigint increment 1 from 1 to 9223372036854775807"),
        };
    }();
    return shape;
}

// Column 2 of the answer, the column number, is skipped: it has done its work in ORDER BY, which
// leaves each table's columns in their declared order within the vector.
Shape ShapeOf(const Result& result)
{
    Shape shape;
    shape.reserve(static_cast<std::size_t>(result.Rows()));
    for (int row = 0; row < result.Rows(); ++row)
        shape.push_back({static_cast<int>(result.Int(row, 0)), result.Text(row, 1), result.Text(row, 3), result.Text(row, 4)});
    return shape;
}

// A name from the server as a report shows it: control characters written out, so that a name
// cannot break a line or a message.
QString Shown(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        // The C0 controls, DEL and the C1 controls. The highest is 0x9f, so two hexadecimal digits
        // always suffice: a newline in a name is shown as \x0a.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Returns the first match or null. The pointer leads into `shape`, so the caller must keep that
// vector alive and unchanged while using it. For Relation there is at most one match, since
// relation names are unique within a schema.
const ShapeLine* Find(const Shape& shape, int part, const QString& relation)
{
    const auto at = std::find_if(shape.begin(), shape.end(),
                                 [&](const ShapeLine& line) { return line.part == part && line.relation == relation; });
    return at == shape.end() ? nullptr : &*at;
}

bool Holds(const Shape& shape, const ShapeLine& wanted)
{
    return std::find(shape.begin(), shape.end(), wanted) != shape.end();
}

// Keeps the order of the lines, so comparing two of these lists also finds columns that are all
// present but in another order.
QStringList ColumnNames(const Shape& shape, const QString& table)
{
    QStringList names;
    for (const ShapeLine& line : shape) {
        if (line.part == Column && line.relation == table)
            names << Shown(line.name);
    }
    return names;
}

// The format's tables: each one a table, with the format's columns in order, their types,
// defaults and storage, and the format's keys; nothing more, nothing less.
CheckItem TablesItem(const Shape& found)
{
    // Problems gather in `details`, and `passed` is settled from that list at the end. A failed
    // item therefore always has at least one detail, which FirstDifference counts on when it takes
    // the front.
    CheckItem item{QCoreApplication::translate("Engine", "tables"), true, {}};
    for (const QString& table : FormatTables) {
        const ShapeLine* kind = Find(found, Relation, table);
        const QStringList columns = ColumnNames(found, table);
        const QStringList expected = ColumnNames(FormatShape(), table);
        // The tests run from coarse to fine and stop at the first that fails, so a missing table
        // yields one detail and not one for each column it lacks.
        if (!kind) {
            item.details << QCoreApplication::translate("Engine", "%1 is missing").arg(table);
        } else if (kind->text != u"a table") {
            // The kind must match word for word: an unlogged table is described as 'an unlogged
            // table' and is turned down here as well.
            item.details << QCoreApplication::translate("Engine", "%1 is %2, not a table").arg(table, Shown(kind->text));
        } else if (columns != expected) {
            item.details << QCoreApplication::translate("Engine", "%1 has the columns %2, not %3")
                                .arg(table, columns.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
        } else {
            // Compares both ways, since either side may hold what the other does not. A
            // ThumbnailSize made as bigint gives two details: the table declares "ThumbnailSize"
            // bigint STORAGE PLAIN, and it lacks "ThumbnailSize" integer STORAGE PLAIN.
            for (const int part : {Column, Constraint}) {
                for (const ShapeLine& line : found) {
                    if (line.part == part && line.relation == table && !Holds(FormatShape(), line))
                        item.details << QCoreApplication::translate("Engine", "%1 declares %2, which the format does not").arg(table, Shown(line.text));
                }
                for (const ShapeLine& line : FormatShape()) {
                    if (line.part == part && line.relation == table && !Holds(found, line))
                        item.details << QCoreApplication::translate("Engine", "%1 lacks %2").arg(table, line.text);
                }
            }
        }
    }
    item.passed = item.details.isEmpty();
    if (item.passed)
        item.details << FormatTables.join(QStringLiteral(", "));
    return item;
}

// Everything else: the format's indexes and the identity's sequence, and no other relation in
// the schema, no trigger, rule or policy on its tables, no table inheriting from them or
// referring to them from elsewhere (a cascade would reach into it).
CheckItem OtherObjectsItem(const Shape& found)
{
    CheckItem item{QCoreApplication::translate("Engine", "other objects"), true, {}};
    for (const ShapeLine& line : found) {
        // A relation that bears a format table's name but is of the wrong kind is left out,
        // because TablesItem has already reported it.
        if (line.part == Relation && !Holds(FormatShape(), line) && !FormatTables.contains(line.relation))
            item.details << QCoreApplication::translate("Engine", "%1 (%2) is not part of the format").arg(Shown(line.relation), Shown(line.text));
    }
    for (const ShapeLine& line : found) {
        // Things on a foreign relation are not listed one by one; the relation itself was reported
        // in the loop above. Columns and constraints of the format's tables belong to TablesItem,
        // hence the part has to be above Constraint.
        const bool ours = FormatTables.contains(line.relation) || line.relation == IdentitySequence;
        if (line.part > Constraint && ours && !Holds(FormatShape(), line))
            item.details << QCoreApplication::translate("Engine", "%1 on %2 is not part of the format").arg(Shown(line.text), line.relation);
    }
    for (const ShapeLine& line : FormatShape()) {
        // What remains to look for is the identity's sequence, as a relation and by its range, and
        // the indexes and triggers. An index dropped from tblImages is reported here as missing on
        // tblImages.
        const bool checkedAsTable = line.part <= Constraint && FormatTables.contains(line.relation);
        if (!checkedAsTable && !Holds(found, line))
            item.details << (line.part == Relation ? QCoreApplication::translate("Engine", "%1 (%2) is missing").arg(line.relation, line.text)
                                                   : QCoreApplication::translate("Engine", "%1 on %2 is missing").arg(line.text, line.relation));
    }
    item.passed = item.details.isEmpty();
    if (item.passed)
        item.details << QCoreApplication::translate("Engine", "none");
    return item;
}

// The first thing that makes `shape` differ from the format, or nothing.
QString FirstDifference(const Shape& shape)
{
    // Tables come first for the sake of the message: a missing table also loses its indexes and
    // triggers, and the reader should be told of the table, not of one of its indexes.
    for (const CheckItem& item : {TablesItem(shape), OtherObjectsItem(shape)}) {
        if (!item.passed)
            return item.details.front();
    }
    return {};
}

// For a text such as Named() gives, which begins with a lower-case 'the', at the start of a
// sentence. The test for empty is needed because at(0) requires a character.
QString Capitalized(const QString& text)
{
    return text.isEmpty() ? text : text.at(0).toUpper() + text.sliced(1);
}

} // namespace

// One statement that describes the whole schema, one row per fact, in the columns part, relation,
// ord, name and line that ShapeOf reads by position. The id is written in as digits, so the
// statement takes no parameters. Wording in the `line` column is half of a contract with
// FormatShape: changing either alone makes sound catalogues fail.
QByteArray ShapeSql(qint64 schemaId)
{
    // Names are compared as the server prints them, with the schema's own name taken out of an
    // index's or a foreign key's text; a foreign key to a table of another schema says so. A
    // column's NOT NULL is in its own line, also where a newer server keeps it as a constraint.
    const QByteArray id = QByteArray::number(schemaId) + "::oid";
    // Each UNION branch starts with its Part number; policies and row level security share 6,
    // while foreign keys from outside and both directions of inheritance share 7. Plain indexes
    // get no Relation row, as the Index branch describes them with their table. An internal
    // trigger is named after its constraint, because its own name contains an object id that
    // differs between databases. For a schema photos, the text ON photos."tblImages" is cut to ON
    // "tblImages". Sorting under "C" keeps the order independent of the database's locale.
    return "WITH ours AS (SELECT c.oid, c.relname, c.relkind, c.relpersistence, c.relrowsecurity, c.relforcerowsecurity "
           "FROM pg_class c WHERE c.relnamespace = " + id + "), "
           "prefix AS (SELECT quote_ident(nspname) || '.' AS p FROM pg_namespace WHERE oid = " + id + ") "
           "SELECT * FROM (SELECT 0, o.relname::text, 0, '', CASE WHEN o.relpersistence = 'u' THEN 'an unlogged ' ELSE 'a ' END "
           "|| CASE o.relkind WHEN 'r' THEN 'table' WHEN 'v' THEN 'view' WHEN 'm' THEN 'materialized view' "
           "WHEN 'f' THEN 'foreign table' WHEN 'p' THEN 'partitioned table' WHEN 'S' THEN 'sequence' "
           "WHEN 'c' THEN 'composite type' WHEN 'I' THEN 'partitioned index' ELSE 'relation of kind ' || o.relkind::text END "
           "FROM ours o WHERE o.relkind <> 'i' "
           "UNION ALL SELECT 1, o.relname::text, a.attnum, a.attname::text, quote_ident(a.attname) || ' ' "
           "|| format_type(a.atttypid, a.atttypmod) "
           "|| CASE WHEN a.attcollation <> t.typcollation THEN ' COLLATE ' || quote_ident(l.collname) ELSE '' END "
           "|| CASE WHEN a.attnotnull THEN ' NOT NULL' ELSE '' END "
           "|| coalesce(' DEFAULT ' || pg_get_expr(d.adbin, d.adrelid), '') "
           "|| CASE a.attidentity WHEN 'a' THEN ' GENERATED ALWAYS AS IDENTITY' "
           "WHEN 'd' THEN ' GENERATED BY DEFAULT AS IDENTITY' ELSE '' END "
           "|| CASE WHEN a.attgenerated <> '' THEN ' GENERATED ALWAYS AS (...) STORED' ELSE '' END "
           "|| ' STORAGE ' || CASE a.attstorage WHEN 'p' THEN 'PLAIN' WHEN 'e' THEN 'EXTERNAL' WHEN 'm' THEN 'MAIN' "
           "ELSE 'EXTENDED' END "
           "FROM ours o JOIN pg_attribute a ON a.attrelid = o.oid AND a.attnum > 0 AND NOT a.attisdropped "
           "JOIN pg_type t ON t.oid = a.atttypid LEFT JOIN pg_collation l ON l.oid = a.attcollation "
           "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE o.relkind NOT IN ('i', 'I', 'S') "
           "UNION ALL SELECT 2, o.relname::text, 0, '', 'CONSTRAINT ' || quote_ident(k.conname) || ' ' "
           "|| replace(pg_get_constraintdef(k.oid), 'REFERENCES ' || (SELECT p FROM prefix), 'REFERENCES ') "
           "|| CASE WHEN k.contype = 'f' AND k.confrelid NOT IN (SELECT oid FROM ours) THEN ' (another schema)' ELSE '' END "
           "FROM ours o JOIN pg_constraint k ON k.conrelid = o.oid AND k.contype <> 'n' "
           "UNION ALL SELECT 7, o.relname::text, 0, '', 'the foreign key ' || quote_ident(k.conname) || ' of ' "
           "|| k.conrelid::regclass::text FROM ours o JOIN pg_constraint k ON k.confrelid = o.oid "
           "WHERE k.conrelid NOT IN (SELECT oid FROM ours) "
           "UNION ALL SELECT 3, o.relname::text, 0, '', replace(pg_get_indexdef(x.indexrelid), ' ON ' || (SELECT p FROM prefix), ' ON ') "
           "|| CASE WHEN x.indisvalid THEN '' ELSE ' (invalid)' END FROM ours o JOIN pg_index x ON x.indrelid = o.oid "
           "UNION ALL SELECT 4, o.relname::text, 0, '', CASE WHEN g.tgisinternal THEN 'trigger of ' "
           "|| coalesce(quote_ident(k.conname), '?') ELSE 'trigger ' || quote_ident(g.tgname) END "
           "|| ' (type ' || g.tgtype || ') ' || g.tgfoid::regproc::text || ' enabled ' || g.tgenabled::text "
           "FROM ours o JOIN pg_trigger g ON g.tgrelid = o.oid LEFT JOIN pg_constraint k ON k.oid = g.tgconstraint "
           "UNION ALL SELECT 5, o.relname::text, 0, '', 'rule ' || quote_ident(r.rulename) "
           "FROM ours o JOIN pg_rewrite r ON r.ev_class = o.oid "
           "UNION ALL SELECT 6, o.relname::text, 0, '', 'policy ' || quote_ident(p.polname) "
           "FROM ours o JOIN pg_policy p ON p.polrelid = o.oid "
           "UNION ALL SELECT 6, o.relname::text, 0, '', CASE WHEN o.relforcerowsecurity THEN 'forced row level security' "
           "ELSE 'row level security' END FROM ours o WHERE o.relrowsecurity OR o.relforcerowsecurity "
           "UNION ALL SELECT 7, o.relname::text, 0, '', 'inheritance from ' || h.inhparent::regclass::text "
           "FROM ours o JOIN pg_inherits h ON h.inhrelid = o.oid "
           "UNION ALL SELECT 7, o.relname::text, 0, '', 'the table ' || h.inhrelid::regclass::text || ' inheriting' "
           "FROM ours o JOIN pg_inherits h ON h.inhparent = o.oid "
           "UNION ALL SELECT 8, o.relname::text, 0, '', format_type(s.seqtypid, NULL) || ' increment ' || s.seqincrement "
           "|| ' from ' || s.seqmin || ' to ' || s.seqmax || CASE WHEN s.seqcycle THEN ' cycling' ELSE '' END "
           "FROM ours o JOIN pg_sequence s ON s.seqrelid = o.oid "
           ") s (part, relation, ord, name, line) ORDER BY part, relation COLLATE \"C\", ord, line COLLATE \"C\"";
}

// Takes the answer to ShapeSql rather than a connection, so it costs no round trip and the caller
// chooses when to ask. Returns silently when the shape matches, otherwise raises with the first
// difference only.
void RequireFormat(const Result& shape, const QString& named)
{
    const QString difference = FirstDifference(ShapeOf(shape));
    if (!difference.isEmpty())
        Raise(NotACatalogue, QCoreApplication::translate("Engine", "%1 is not in the Lumidex catalogue format: %2.").arg(Capitalized(named), difference));
}

// Admits a catalogue or raises, in two round trips: the shape, then the marker. An incomplete
// catalogue is not refused; the flag goes back in the Marker for the caller to judge.
Marker CheckIsCatalogue(PgConnection& connection, const Tables& tables)
{
    const Result shape = connection.Exec(ShapeSql(connection.SchemaId()));
    const Shape found = ShapeOf(shape);
    const QString named = Capitalized(connection.Named());
    // Without this test the SELECT on a missing marker table would end in the server's own error
    // instead of the plain answer that this is no catalogue.
    for (const QString& table : FormatTables) {
        if (!Find(found, Relation, table))
            Raise(NotACatalogue, QCoreApplication::translate("Engine", "%1 is not a Lumidex catalogue.").arg(named));
    }
    const Result result = connection.Exec("SELECT \"Application\", \"FormatVersion\", \"Complete\" FROM " + tables.marker);
    // The row count is tested first, so the text of row 0 is read only when that row exists. The
    // shape has not been compared yet, so nothing so far guarantees a single row.
    if (result.Rows() != 1 || result.Text(0, 0) != QLatin1StringView(ApplicationName))
        Raise(NotACatalogue, QCoreApplication::translate("Engine", "%1 is not a Lumidex catalogue.").arg(named));
    Marker marker{static_cast<int>(result.Int(0, 1)), result.Bool(0, 2)};
    // Has to come before RequireFormat: a newer format may well have other columns, and would then
    // be reported as no catalogue at all instead of as too new. An equal or lower version goes on
    // to the comparison of shapes.
    if (marker.formatVersion > FormatVersion) {
        Raise(FormatTooNew, QCoreApplication::translate("Engine", "%1 was made by a newer version of Lumidex (format %2); this program reads "
                                           "format %3 and leaves it unchanged.")
                                .arg(named, QString::number(marker.formatVersion), QString::number(FormatVersion)));
    }
    RequireFormat(shape, connection.Named());
    return marker;
}

// The reporting counterpart of CheckIsCatalogue: it gathers every finding, where the other stops
// at the first, and turns an EngineError into the verdict Unreadable. Items are pushed in a fixed
// order (tables, other objects, format version, complete, integrity) that the verdict at the end
// reads by index.
CheckReport CheckCatalogue(PgConnection& connection, const Tables& tables)
{
    CheckReport report;
    try {
        const Shape found = ShapeOf(connection.Exec(ShapeSql(connection.SchemaId())));
        report.items.push_back(TablesItem(found));
        report.items.push_back(OtherObjectsItem(found));
        // The marker cannot be queried without its table, so the report ends here with three
        // items, before the code below that needs a fourth.
        if (!Find(found, Relation, QStringLiteral("tblCatalogue"))) {
            report.items.push_back({QCoreApplication::translate("Engine", "format version"), false, {QCoreApplication::translate("Engine", "tblCatalogue is missing")}});
            report.verdict = Verdict::NotACatalogue;
            return report;
        }
        const Result marker = connection.Exec("SELECT \"Application\", \"FormatVersion\", \"Complete\" FROM " + tables.marker);
        const bool one = marker.Rows() == 1;
        const bool ours = one && marker.Text(0, 0) == QLatin1StringView(ApplicationName);
        // Zero stands in when there is not exactly one row; it is not shown, because `ours` is
        // false then and the text about the name is chosen instead.
        const qint64 version = one ? marker.Int(0, 1) : 0;
        // The foreign marker is considered first, since its version number would mean nothing. For
        // a Lumidex marker with version 3 where 2 is expected, the text is '3, expected 2'.
        const QString shown = !ours                      ? QCoreApplication::translate("Engine", "tblCatalogue does not name a Lumidex catalogue")
                              : version == FormatVersion ? QString::number(version)
                                                         : QCoreApplication::translate("Engine", "%1, expected %2").arg(version).arg(FormatVersion);
        report.items.push_back({QCoreApplication::translate("Engine", "format version"), ours && version == FormatVersion, {shown}});
        const bool complete = one && marker.Bool(0, 2);
        report.items.push_back({QCoreApplication::translate("Engine", "complete"), complete,
                                {complete ? QCoreApplication::translate("Engine", "yes")
                                          : QCoreApplication::translate("Engine", "incomplete: a copy into it was interrupted before it finished")}});
        // Pages and keys are the server's own to keep sound; a thumbnail cannot outlive its record.
        report.items.push_back({QCoreApplication::translate("Engine", "integrity"), true, {QCoreApplication::translate("Engine", "kept by the server")}});
        report.reason = FirstDifference(found);
    } catch (const EngineError& error) {
        // The failure may come after the first items were added, for instance while the marker is
        // read. They are dropped so that an unreadable catalogue does not carry a half-finished
        // list.
        report.items.clear();
        report.verdict = Verdict::Unreadable;
        report.reason = error.Description();
        return report;
    }
    // A wrong format outweighs an unfinished copy: Incomplete is given only when tables, other
    // objects and version have all passed. A new item has to go after these four, or the indexes
    // must move with it.
    const bool formatOk = report.items[0].passed && report.items[1].passed && report.items[2].passed;
    report.verdict = !formatOk ? Verdict::NotACatalogue : !report.items[3].passed ? Verdict::Incomplete : Verdict::Sound;
    return report;
}

// Builds the tables, indexes and marker row in one transaction, so the schema ends up with a whole
// catalogue or with nothing new. With `complete` false the marker row says so, and CheckCatalogue
// answers Incomplete until that column is set to true.
void CreateCatalogueTables(PgConnection& connection, const Tables& tables, bool complete)
{
    // Text compares byte by byte (collation "C"), as file paths do; the thumbnail is stored as it
    // comes (EXTERNAL: out of line, not compressed again, as JPEG and PNG already are). The size
    // index holds the ID, so that a size filter reads its keys in order from the index alone.
    const QByteArray ddl =
        "CREATE TABLE " + tables.images + " (\n"
        "  \"ID\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,\n"
        "  \"ImageName\" text COLLATE \"C\" NOT NULL,\n"
        "  \"ImageHeight\" integer,\n"
        "  \"ImageWidth\" integer,\n"
        "  \"ImageDate\" timestamp without time zone,\n"
        "  \"ThumbnailDate\" timestamp without time zone,\n"
        "  \"ThumbnailSize\" integer);\n"
        "CREATE TABLE " + tables.thumbnails + " (\n"
        "  \"ID\" bigint PRIMARY KEY REFERENCES " + tables.images + " (\"ID\") ON DELETE CASCADE,\n"
        "  \"ThumbnailImage\" bytea);\n"
        "ALTER TABLE " + tables.thumbnails + " ALTER COLUMN \"ThumbnailImage\" SET STORAGE EXTERNAL;\n"
        "CREATE INDEX \"tblImages_ImageName_ThumbnailSize\" ON " + tables.images + " (\"ImageName\", \"ThumbnailSize\");\n"
        "CREATE INDEX \"tblImages_ThumbnailSize\" ON " + tables.images + " (\"ThumbnailSize\", \"ID\");\n"
        "CREATE TABLE " + tables.marker + " (\n"
        "  \"One\" boolean PRIMARY KEY DEFAULT true CHECK (\"One\"),\n"
        "  \"Application\" text NOT NULL,\n"
        "  \"FormatVersion\" integer NOT NULL,\n"
        "  \"Complete\" boolean NOT NULL);\n"
        "INSERT INTO " + tables.marker + " (\"Application\", \"FormatVersion\", \"Complete\") VALUES ('"
        + ApplicationName + "', " + QByteArray::number(FormatVersion) + ", " + (complete ? "true" : "false") + ");\n";
    connection.Run("BEGIN");
    try {
        // Taken inside the transaction, so two `new`s on one schema cannot both find it empty.
        Params schema;
        // The schema's name is hashed into the lock's key. Two names with the same hash would
        // merely wait for one another. The lock belongs to the transaction, so both COMMIT and
        // ROLLBACK release it.
        schema.Text(connection.Schema());
        connection.Exec("SELECT pg_advisory_xact_lock(hashtext('lumidex new ' || $1))", schema);
        // Must follow the lock: a second caller waits there until the first has finished, and then
        // sees its tables here and raises DatabaseExists.
        if (!ReadSchemaRelations(connection).isEmpty()) {
            Raise(DatabaseExists, QCoreApplication::translate("Engine", "The schema '%1' of the database '%2' on the server '%3' already holds "
                                                 "tables, so no catalogue is made there.")
                                      .arg(connection.Schema(), connection.DatabaseName(), connection.Server()));
        }
        connection.Run(ddl, Access::Write);
        // Inside the try, so a commit that fails takes the same path as a failed CREATE.
        connection.Run("COMMIT", Access::Write);
    } catch (...) {
        // On a broken connection the ROLLBACK would raise an error of its own and hide the first
        // one. Nothing is lost by skipping it, as the server abandons an open transaction when its
        // session ends.
        if (!connection.Broken())
            connection.Run("ROLLBACK");
        throw;
    }
}

// Gives an expression that refers to the images table by its full name, so the statement around it
// must have that table in FROM without an alias.
QByteArray ColumnSql(const ColumnDef& column, const Tables& tables)
{
    const QByteArray name = '"' + QByteArray(column.name) + '"';
    switch (column.kind) {
    case ColumnKind::Blob:
        // A subquery instead of a join, so a record without a thumbnail row stays in the result
        // with NULL. It can yield one row at most, because ID is the primary key of the
        // thumbnails.
        return "(SELECT t.\"ThumbnailImage\" FROM " + tables.thumbnails + " t WHERE t.\"ID\" = " + tables.images + ".\"ID\")";
    case ColumnKind::DateTime:
        // Dates leave the server as text in the engine's stored form, such as 2024-03-05T14:07:09.
        // With four-digit years every field has a fixed width, so comparing these texts byte by
        // byte under "C" also puts them in order of time.
        return "(to_char(" + tables.images + '.' + name + ", 'YYYY-MM-DD\"T\"HH24:MI:SS') COLLATE \"C\")";
    case ColumnKind::Text:
    case ColumnKind::Int16:
        break;
    }
    return tables.images + '.' + name;
}

// Appends to `params` and leaves what is already there alone: if one value is bound before the
// call, the first literal of the condition becomes $2. The text is therefore valid only together
// with this same Params. It comes wrapped in parentheses and can be joined to other conditions as
// it is.
QByteArray ConditionSql(const Condition& condition, const Tables& tables, Params& params)
{
    QByteArray sql;
    AppendCondition(condition, tables, params, sql);
    return sql;
}

} // namespace lumidex::engine::pg
