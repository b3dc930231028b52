// Tables, marker and conditions of a catalogue on a server.
#include "PgSchema.h"

#include "Failure.h"

#include <libpq-fe.h>

namespace lumidex::engine::pg {

using namespace EngineErrorNumber;

namespace {

// Case and every other character in the name survive, since a quoted identifier is not folded to
// lower case. A name such as a"b becomes "a""b" with its surrounding quotes.
QByteArray QuoteIdentifier(const QString& name)
{
    // The double-quote rule is all there is to a PostgreSQL identifier: "" inside, "..." around.
    QByteArray quoted = name.toUtf8();
    // Inner quotes are doubled before the outer pair goes on; the other way round the outer quotes
    // would be doubled too.
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

enum class Kind { Number, Text, Bytes };

// Tells AppendCondition what SQL type an operand will have once OperandSql has written it. The two
// must agree: a DateTime column counts as Text because ColumnSql turns it into a string with
// to_char, and a literal that is not a QString counts as Number because OperandSql casts it to
// bigint.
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
    return std::get<QVariant>(operand).typeId() == QMetaType::QString ? Kind::Text : Kind::Number;
}

// Literals never enter the statement text; each is appended to `params` and referred to by its
// position. The count is read after the append, so the first value added to an empty list is $1,
// and a list that already holds two values continues with $3.
QByteArray OperandSql(const Operand& operand, const Tables& tables, Params& params)
{
    if (const auto* column = std::get_if<const ColumnDef*>(&operand))
        return ColumnSql(**column, tables);
    const QVariant& value = std::get<QVariant>(operand);
    if (value.typeId() == QMetaType::QString) {
        params.Text(value.toString());
        // The cast fixes the parameter's type instead of leaving the server to infer it, and
        // collation "C" makes the comparison go by bytes, as it does for the ImageName column.
        return "($" + QByteArray::number(params.Count()) + "::text COLLATE \"C\")";
    }
    params.Int(value.toLongLong());
    return "$" + QByteArray::number(params.Count()) + "::bigint";
}

// Operands of different kinds meet as text (or as bytes beside a thumbnail), so a condition a
// file catalogue accepts never makes the server refuse the statement.
QByteArray As(Kind wanted, Kind kind, const QByteArray& sql)
{
    if (wanted == kind)
        return sql;
    // Bytes win over the other kinds: the number 12 is first written as the text 12 and then
    // compared as its two UTF-8 bytes.
    if (wanted == Kind::Bytes)
        return "convert_to((" + sql + ")::text, 'UTF8')";
    // Reached only when text is wanted and `sql` is a number, because Number is wanted only when
    // both sides are numbers already. The comparison then goes by characters: 10 beside the text
    // '9' counts as smaller, since '1' sorts before '9'.
    return "((" + sql + ")::text COLLATE \"C\")";
}

// Walks the condition tree depth first and appends to `sql` as it goes. Each node puts its own
// parentheses round itself, so the nesting of the tree, not SQL's precedence of NOT, AND and OR,
// decides the grouping. Not needs `first`; And and Or need both `first` and `second`, which are
// dereferenced without a test.
void AppendCondition(const Condition& condition, const Tables& tables, Params& params, QByteArray& sql)
{
    sql += '(';
    switch (condition.kind) {
    case Condition::Kind::Compare: {
        const Kind left = KindOf(condition.left);
        const Kind right = KindOf(condition.right);
        // Equal kinds stay as they are, so two numbers compare as numbers. Otherwise the common
        // kind is Bytes if either side is Bytes, and Text for a number beside a text.
        const Kind common = left == right ? left : (left == Kind::Bytes || right == Kind::Bytes ? Kind::Bytes : Kind::Text);
        // The left operand is written in a statement of its own before the right one, so parameter
        // numbers rise from left to right and match the order of the values in `params`.
        sql += As(common, left, OperandSql(condition.left, tables, params));
        sql += ' ';
        // The operator goes into the SQL as it stands, so it must already be one PostgreSQL
        // understands.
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

// Members are initialised in the order the class declares them, so `schema` must stay declared
// ahead of the three names built from it. The results are quoted and qualified, ready to be
// spliced into SQL, and do not depend on the search path.
Tables::Tables(const QString& schemaName)
    : schema(QuoteIdentifier(schemaName)),
      images(schema + ".\"tblImages\""),
      thumbnails(schema + ".\"tblThumbnails\""),
      marker(schema + ".\"tblCatalogue\"")
{
}

// pg_class also lists indexes, sequences and views, so `relations` holds more than tables.
// CreateCatalogueTables relies on that to refuse a schema with anything of the sort in it. A
// schema that does not exist gives no rows, the same as an empty one.
SchemaContents ReadSchemaContents(PgConnection& connection)
{
    Params params;
    params.Text(connection.Schema());
    const Result result = connection.Exec("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                          "WHERE n.nspname = $1 ORDER BY c.relname",
                                          params);
    SchemaContents contents;
    for (int row = 0; row < result.Rows(); ++row) {
        const QString name = result.Text(row, 0);
        contents.relations << name;
        contents.hasImages = contents.hasImages || name == u"tblImages";
        contents.hasThumbnails = contents.hasThumbnails || name == u"tblThumbnails";
        contents.hasMarker = contents.hasMarker || name == u"tblCatalogue";
    }
    return contents;
}

// Raises unless the three tables are there and the marker names this application. An older format
// passes, and an incomplete catalogue is not refused here either: both facts go back in the Marker
// for the caller to act on.
Marker CheckIsCatalogue(PgConnection& connection, const Tables& tables)
{
    const SchemaContents contents = ReadSchemaContents(connection);
    const QString named = connection.Named();
    // Tested before the marker is queried, since a SELECT from a table that does not exist would
    // fail as a server error instead of NotACatalogue. Capitalising the first letter needs a
    // non-empty Named().
    if (!contents.hasMarker || !contents.hasImages || !contents.hasThumbnails)
        Raise(NotACatalogue, QStringLiteral("%1 is not a Lumidex catalogue.").arg(named.at(0).toUpper() + named.sliced(1)));
    const Result result = connection.Exec("SELECT \"Application\", \"FormatVersion\", \"Complete\" FROM " + tables.marker);
    // The row count comes first, so no field is read from an empty result.
    if (result.Rows() != 1 || result.Text(0, 0) != QLatin1StringView(ApplicationName))
        Raise(NotACatalogue, QStringLiteral("%1 is not a Lumidex catalogue.").arg(named.at(0).toUpper() + named.sliced(1)));
    Marker marker{static_cast<int>(result.Int(0, 1)), result.Bool(0, 2)};
    if (marker.formatVersion > FormatVersion) {
        Raise(FormatTooNew, QStringLiteral("%1 was made by a newer version of Lumidex (format %2); this program reads "
                                           "format %3 and leaves it unchanged.")
                                .arg(named.at(0).toUpper() + named.sliced(1), QString::number(marker.formatVersion),
                                     QString::number(FormatVersion)));
    }
    return marker;
}

namespace {

// Compares names and order of the columns, not their types. The server joins the live columns by
// attnum, so an extra, renamed or reordered column fails the item, while a dropped one leaves no
// trace in the list.
CheckItem ColumnsItem(PgConnection& connection)
{
    Params params;
    params.Text(connection.Schema());
    const Result result = connection.Exec("SELECT c.relname, string_agg(a.attname, ', ' ORDER BY a.attnum) FROM pg_class c "
                                          "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON "
                                          "a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped WHERE n.nspname = $1 "
                                          "AND c.relname IN ('tblImages', 'tblThumbnails') GROUP BY c.relname ORDER BY 1",
                                          params);
    const QStringList expected{QStringLiteral("ID, ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize"),
                               QStringLiteral("ID, ThumbnailImage")};
    // Runs parallel to `expected`: the same index must mean the same table in both.
    const QStringList tables{QStringLiteral("tblImages"), QStringLiteral("tblThumbnails")};
    CheckItem item{QStringLiteral("tables"), true, {}};
    for (qsizetype i = 0; i < tables.size(); ++i) {
        QString found;
        for (int row = 0; row < result.Rows(); ++row) {
            if (result.Text(row, 0) == tables[i])
                found = result.Text(row, 1);
        }
        if (found.isEmpty())
            item.details << QStringLiteral("%1 is missing").arg(tables[i]);
        else if (found != expected[i])
            item.details << QStringLiteral("%1 has the columns %2, not %3").arg(tables[i], found, expected[i]);
    }
    // Up to here `details` holds only problems, so an empty list means success; only then are the
    // table names added as the text of a passed item.
    item.passed = item.details.isEmpty();
    if (item.passed)
        item.details << tables.join(QStringLiteral(", "));
    return item;
}

} // namespace

// Collects findings where CheckIsCatalogue would raise at the first one. The verdict reads the
// items by position, so tables, format version and complete must stay the first three, in that
// order.
CheckReport CheckCatalogue(PgConnection& connection, const Tables& tables)
{
    CheckReport report;
    try {
        report.items.push_back(ColumnsItem(connection));
        // Without the marker table the query below would fail and the catch would report
        // Unreadable, so this case ends early with its own verdict.
        if (!ReadSchemaContents(connection).hasMarker) {
            report.items.push_back({QStringLiteral("format version"), false, {QStringLiteral("tblCatalogue is missing")}});
            report.verdict = Verdict::NotACatalogue;
            return report;
        }
        const Result marker = connection.Exec("SELECT \"Application\", \"FormatVersion\", \"Complete\" FROM " + tables.marker);
        // Guards each read of row 0; with no row or several, the version counts as 0 and the
        // catalogue as incomplete.
        const bool one = marker.Rows() == 1;
        const bool ours = one && marker.Text(0, 0) == QLatin1StringView(ApplicationName);
        const qint64 version = one ? marker.Int(0, 1) : 0;
        const QString found = !ours                      ? QStringLiteral("tblCatalogue does not name a Lumidex catalogue")
                              : version == FormatVersion ? QString::number(version)
                                                         : QStringLiteral("%1, expected %2").arg(version).arg(FormatVersion);
        report.items.push_back({QStringLiteral("format version"), ours && version == FormatVersion, {found}});
        const bool complete = one && marker.Bool(0, 2);
        report.items.push_back({QStringLiteral("complete"), complete,
                                {complete ? QStringLiteral("yes")
                                          : QStringLiteral("incomplete: a copy into it was interrupted before it finished")}});
        // Pages and keys are the server's own to keep sound; a thumbnail cannot outlive its record.
        report.items.push_back({QStringLiteral("integrity"), true, {QStringLiteral("kept by the server")}});
    } catch (const EngineError& error) {
        // Items gathered before the failure are dropped, so an unreadable catalogue shows only the
        // reason.
        report.items.clear();
        report.verdict = Verdict::Unreadable;
        report.reason = error.Description();
        return report;
    }
    // A wrong format outranks an interrupted copy: Incomplete is given only when tables and marker
    // are as expected.
    const bool formatOk = report.items[0].passed && report.items[1].passed;
    report.verdict = !formatOk ? Verdict::NotACatalogue : !report.items[2].passed ? Verdict::Incomplete : Verdict::Sound;
    return report;
}

// Tables, indexes and marker row appear together at COMMIT or not at all. The marker's key is a
// boolean that must be true, so the table can hold one row at most, as the readers above expect.
// With `complete` false that row marks the catalogue as unfinished.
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
        schema.Text(connection.Schema());
        // The lock belongs to the transaction and goes with its COMMIT or ROLLBACK, so nothing has
        // to release it. Schemas whose names hash alike merely wait for each other.
        connection.Exec("SELECT pg_advisory_xact_lock(hashtext('lumidex new ' || $1))", schema);
        const SchemaContents contents = ReadSchemaContents(connection);
        if (!contents.relations.isEmpty()) {
            Raise(DatabaseExists, QStringLiteral("The schema '%1' of the database '%2' on the server '%3' already holds "
                                                 "tables, so no catalogue is made there.")
                                      .arg(connection.Schema(), connection.DatabaseName(), connection.Server()));
        }
        connection.Run(ddl, Access::Write);
        connection.Run("COMMIT", Access::Write);
    } catch (...) {
        // Covers the DatabaseExists raised above as well as server errors. On a broken connection
        // there is nobody to send ROLLBACK to, and the server abandons an open transaction when
        // its session ends.
        if (!connection.Broken())
            connection.Run("ROLLBACK");
        throw;
    }
}

// The expressions name tblImages by its full name, so the statement they go into must select from
// that table without an alias. The column name is quoted as it stands and must hold no quote of
// its own.
QByteArray ColumnSql(const ColumnDef& column, const Tables& tables)
{
    const QByteArray name = '"' + QByteArray(column.name) + '"';
    switch (column.kind) {
    case ColumnKind::Blob:
        // Yields null for a record that has no row in tblThumbnails, where an inner join would
        // lose the record.
        return "(SELECT t.\"ThumbnailImage\" FROM " + tables.thumbnails + " t WHERE t.\"ID\" = " + tables.images + ".\"ID\")";
    case ColumnKind::DateTime:
        // Fixed-width fields from year to second make text order equal time order, as in
        // 2024-03-05T14:07:09. Fractions of a second are left out.
        return "(to_char(" + tables.images + '.' + name + ", 'YYYY-MM-DD\"T\"HH24:MI:SS') COLLATE \"C\")";
    case ColumnKind::Text:
    case ColumnKind::Int16:
        break;
    }
    return tables.images + '.' + name;
}

// An Int16 column ImageHeight, the operator > and the number 100 give
// ("s"."tblImages"."ImageHeight" > $1::bigint) for schema s and empty `params`. Values already in
// `params` keep their numbers, so they must belong to the same statement.
QByteArray ConditionSql(const Condition& condition, const Tables& tables, Params& params)
{
    QByteArray sql;
    AppendCondition(condition, tables, params, sql);
    return sql;
}

} // namespace lumidex::engine::pg
