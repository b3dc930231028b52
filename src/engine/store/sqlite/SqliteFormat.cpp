// The one definition of a catalogue file. A new catalogue is made by CreateSchemaSql; a file is
// in the format when its schema describes the same as what that makes in an empty database in
// memory: the same tables with the same columns, types, constraints and keys, the same indexes,
// and nothing else that could act on the records (no trigger, no view, no other table).
#include "store/sqlite/SqliteFormat.h"

#include "Failure.h"
#include "Schema.h"
#include "store/sqlite/SqliteConnection.h"

#include <sqlite3.h>

#include <memory>
#include <set>

#include <QCoreApplication>

namespace lumidex::engine::sqlite {

// Compares a database's schema with the format as text: each table, index and foreign key is
// written out as a line, once for the file and once for an in-memory database built from the
// statements below. DescribeSchema writes both sides, so a change to how a line is worded affects
// them alike. ReadFormat turns the differences into report items and picks one refusal sentence,
// and RequireFormat raises that sentence as an error. The format's own side is built on first use
// and kept for the life of the process.
const char* const CreateSchemaSql = R"sql(
CREATE TABLE tblImages (
  ID             INTEGER PRIMARY KEY,
  ImageName      TEXT NOT NULL,
  ImageHeight    INTEGER,
  ImageWidth     INTEGER,
  ImageDate      DATETIME,
  ThumbnailDate  DATETIME,
  ThumbnailSize  INTEGER
);
CREATE TABLE tblThumbnails (
  ID             INTEGER PRIMARY KEY REFERENCES tblImages (ID) ON DELETE CASCADE,
  ThumbnailImage BLOB
);
CREATE INDEX tblImages_ImageName_ThumbnailSize ON tblImages (ImageName, ThumbnailSize);
CREATE INDEX tblImages_ThumbnailSize ON tblImages (ThumbnailSize);
PRAGMA application_id = 0x4C554D58;
PRAGMA user_version = 1;
)sql";

namespace {

using namespace EngineErrorNumber;

// Decides which tables DescribeSchema describes column by column, and which indexes it compares.
// It must name the tables CreateSchemaSql makes: one created there but left out here would be
// reported in a new catalogue as not part of the format. The match is case-sensitive.
const QStringList FormatTables{QStringLiteral("tblImages"), QStringLiteral("tblThumbnails")};

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
// sqlite3_close refuses while a statement is still open. Read finalizes its own statement before
// it returns, so the in-memory database can be closed here.
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// The rows of `sql` with `arguments` bound in order, every value as text (NULL as a null string).
std::vector<QStringList> Read(sqlite3* db, const char* sql, const QString& file, const QStringList& arguments = {})
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    // Takes ownership before the result code is looked at, so the statement is finalized on every
    // way out, including the raises below.
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw);
    if (rc != SQLITE_OK)
        RaiseSqlite(rc, file, QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray text = arguments[i].toUtf8();
        // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the bytes,
        // which is needed because `text` is gone at the end of each turn, before the statement is
        // stepped.
        sqlite3_bind_text(raw, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    std::vector<QStringList> rows;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        QStringList row;
        // Integers arrive as their decimal text, which is why callers compare with "0" and "1". A
        // NULL comes as a null pointer and stays a null QString; ShapeOf relies on that to tell a
        // column without a default from one with a default.
        for (int i = 0; i < sqlite3_column_count(raw); ++i)
            row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, i)),
                                         sqlite3_column_bytes(raw, i)));
        rows.push_back(row);
    }
    // The loop ends on any code but SQLITE_ROW, and only SQLITE_DONE means the rows are complete.
    // Without this check a locked or damaged file would give a short list, which would look like
    // missing tables.
    if (rc != SQLITE_DONE)
        RaiseSqlite(rc, file, QString::fromUtf8(sqlite3_errmsg(db)));
    return rows;
}

qint64 ReadNumber(sqlite3* db, const char* pragma, const QString& file)
{
    const std::vector<QStringList> rows = Read(db, pragma, file);
    // SQLite reports 0 for an application id or user version that was never set, so no row and an
    // unset number read the same.
    return rows.empty() ? 0 : rows.front().value(0).toLongLong();
}

// A name from the file as a report shows it: control characters written out, so that a name
// cannot break a line or a message.
QString Shown(const QString& name)
{
    QString shown;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// A format table as its schema describes it: the column names, one line per column with its
// declared type and constraints, and one line per foreign key.
struct TableShape {
    // Kept apart from the lines so that TablesItem can report a different set or order of columns
    // in one sentence before it looks at types and constraints.
    QStringList columns;
    QStringList lines;
    bool operator==(const TableShape&) const = default;
};

// Whether a CREATE TABLE statement has the keyword CHECK outside its quotes and comments: no
// pragma lists CHECK constraints, and one could run any function the connection allows on
// every write.
bool HasCheckConstraint(const QString& sql)
{
    qsizetype i = 0;
    // Moves i just past the closing token, or to the end of the text when there is none, so the
    // scan always ends. A word inside a quoted name, a string or a comment is stepped over this
    // way: DEFAULT 'CHECK' does not count.
    const auto skipTo = [&](QStringView end, qsizetype from) {
        const qsizetype at = sql.indexOf(end, from);
        i = at < 0 ? sql.size() : at + end.size();
    };
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`')
            skipTo(QStringView(&c, 1), i + 1);  // a doubled quote reads as two quoted tokens: the same here
        else if (c == u'[')
            skipTo(u"]", i + 1);
        else if (QStringView(sql).mid(i, 2) == u"--")
            skipTo(u"\n", i + 2);
        else if (QStringView(sql).mid(i, 2) == u"/*")
            skipTo(u"*/", i + 2);
        else if (c.isLetter() || c == u'_') {
            // Takes the whole word before comparing, so that a column named Checked or my_check is
            // not mistaken for the keyword.
            qsizetype end = i;
            while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_' || sql[end] == u'$'))
                ++end;
            if (QStringView(sql).mid(i, end - i).compare(u"CHECK", Qt::CaseInsensitive) == 0)
                return true;
            i = end;
        } else {
            ++i;
        }
    }
    return false;
}

TableShape ShapeOf(sqlite3* db, const QString& table, const QString& sql, const QString& file)
{
    TableShape shape;
    const QByteArray tableName = table.toUtf8();
    // table_xinfo also lists generated and hidden columns, which table_info leaves out.
    for (const QStringList& row : Read(db, R"(SELECT name, type, "notnull", dflt_value, pk, hidden)"
                                           " FROM pragma_table_xinfo(?1)",
                                       file, {table})) {
        const QByteArray column = row[0].toUtf8();
        const char* collation = nullptr;
        int autoIncrement = 0;
        sqlite3_table_column_metadata(db, "main", tableName.constData(), column.constData(), nullptr, &collation, nullptr,
                                      nullptr, &autoIncrement);
        shape.columns.append(Shown(row[0]));
        // One arg() call fills all the places at once, so a "%1" in a name or default from the
        // file stays as it is. ImageName gives "ImageName TEXT NOT NULL COLLATE BINARY". The pk
        // value is a column's position in the key, 2 for the second, so it is tested against "0"
        // and not for "1".
        shape.lines.append(QStringLiteral("%1 %2%3%4%5 COLLATE %6%7%8")
                               .arg(Shown(row[0]), Shown(row[1]),
                                    row[2] == QLatin1String("1") ? QStringLiteral(" NOT NULL") : QString(),
                                    row[3].isNull() ? QString() : QStringLiteral(" DEFAULT ") + Shown(row[3]),
                                    row[4] != QLatin1String("0") ? QStringLiteral(" PRIMARY KEY") : QString(),
                                    QString::fromUtf8(collation ? collation : "BINARY"),
                                    autoIncrement ? QStringLiteral(" AUTOINCREMENT") : QString(),
                                    row[5] != QLatin1String("0") ? QStringLiteral(" HIDDEN OR GENERATED") : QString()));
    }
    if (HasCheckConstraint(sql))
        shape.lines.append(QCoreApplication::translate("Engine", "a CHECK constraint"));
    // For tblThumbnails this gives "ID REFERENCES tblImages (ID) ON UPDATE NO ACTION ON DELETE
    // CASCADE MATCH NONE". A key declared without a parent column has a NULL "to" and shows empty
    // parentheses, so it counts as different.
    for (const QStringList& row : Read(db,
                                       R"(SELECT "from", "table", "to", on_update, on_delete, "match")"
                                       " FROM pragma_foreign_key_list(?1)",
                                       file, {table}))
        shape.lines.append(QStringLiteral("%1 REFERENCES %2 (%3) ON UPDATE %4 ON DELETE %5 MATCH %6")
                               .arg(Shown(row[0]), Shown(row[1]), Shown(row[2]), row[3], row[4], row[5]));
    return shape;
}

// The index's name is part of the text, so a renamed index differs even when its keys are the
// same.
QString IndexShape(sqlite3* db, const QString& index, const QString& table, const QString& file)
{
    const std::vector<QStringList> listed =
        Read(db, R"(SELECT "unique", partial FROM pragma_index_list(?1) WHERE name = ?2)", file, {table, index});
    QStringList keys;
    // "WHERE key" leaves out the rowid that SQLite appends to an index's columns. A key that is an
    // expression has no name, hence the placeholder.
    for (const QStringList& row : Read(db, R"(SELECT name, coll, "desc" FROM pragma_index_xinfo(?1) WHERE key)", file, {index}))
        keys.append(QStringLiteral("%1 COLLATE %2%3")
                        .arg(row[0].isNull() ? QStringLiteral("<expression>") : Shown(row[0]), Shown(row[1]),
                             row[2] == QLatin1String("1") ? QStringLiteral(" DESC") : QString()));
    const QStringList flags = listed.empty() ? QStringList() : listed.front();
    // flags may be empty; value() then gives an empty string and neither suffix is added. A
    // partial index is only marked as such, which is enough to differ from the format's indexes,
    // as none of those is partial.
    return QStringLiteral("index %1 on %2 (%3)%4%5")
        .arg(Shown(index), Shown(table), keys.join(QStringLiteral(", ")),
             flags.value(0) == QLatin1String("1") ? QStringLiteral(" UNIQUE") : QString(),
             flags.value(1) == QLatin1String("1") ? QStringLiteral(" WHERE ...") : QString());
}

// Everything the schema of a database holds.
struct SchemaShape {
    std::vector<std::pair<QString, TableShape>> tables;  // the format's tables that are there
    // Whole texts from IndexShape, so two indexes match only if every part of them does.
    std::set<QString> indexes;
    QStringList foreign;  // every other object: what it is, its name, its table
};

bool InternalTable(const QString& name)
{
    // Written by ANALYZE; they only guide SQLite's choice of index.
    return name == QLatin1String("sqlite_stat1") || name == QLatin1String("sqlite_stat4");
}

SchemaShape DescribeSchema(sqlite3* db, const QString& file)
{
    SchemaShape shape;
    // The order of the tests matters: the format's own objects first, then the tables of ANALYZE,
    // and whatever is left is foreign. A trigger on tblImages ends up there as "trigger NAME on
    // tblImages". A UNIQUE constraint on a format table shows up as the index SQLite makes for it,
    // so it is caught with the indexes.
    for (const QStringList& row : Read(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name", file)) {
        const QString& type = row[0];
        const QString& name = row[1];
        const QString& table = row[2];
        if (type == QLatin1String("table") && FormatTables.contains(name))
            shape.tables.emplace_back(name, ShapeOf(db, name, row[3], file));
        else if (type == QLatin1String("index") && FormatTables.contains(table))
            shape.indexes.insert(IndexShape(db, name, table, file));
        else if (type == QLatin1String("table") && InternalTable(name))
            continue;
        else if (type == QLatin1String("table") || type == QLatin1String("view"))
            shape.foreign.append(QStringLiteral("%1 %2").arg(Shown(type), Shown(name)));
        else
            shape.foreign.append(QStringLiteral("%1 %2 on %3").arg(Shown(type), Shown(name), Shown(table)));
    }
    return shape;
}

// What CreateSchemaSql makes, described the same way.
const SchemaShape& FormatShape()
{
    // Built once, by the first caller. The database is closed when the lambda returns, which is
    // fine because the shape holds only strings. A failure here lies in the program's own
    // statements and not in a user's file, so it ends the program instead of raising an error.
    static const SchemaShape shape = [] {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
        if (sqlite3_exec(raw, CreateSchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("the catalogue schema does not build: %s", sqlite3_errmsg(raw));
        return DescribeSchema(raw, QStringLiteral(":memory:"));
    }();
    return shape;
}

// The pointer leads into `schema` and is valid only while that lives unchanged; null means the
// table is not there.
const TableShape* FindTable(const SchemaShape& schema, const QString& name)
{
    for (const auto& [tableName, table] : schema.tables) {
        if (tableName == name)
            return &table;
    }
    return nullptr;
}

// `missing` is set only for an absent table, because ReadFormat then says the file is no catalogue
// at all, while a table that merely differs gets a more exact refusal.
CheckItem TablesItem(const SchemaShape& found, bool& missing)
{
    CheckItem item{QCoreApplication::translate("Engine", "tables"), true, {}};
    for (const auto& [name, expected] : FormatShape().tables) {
        const TableShape* table = FindTable(found, name);
        if (!table) {
            missing = true;
            item.details.append(QCoreApplication::translate("Engine", "%1 is missing").arg(name));
        } else if (table->columns != expected.columns) {
            item.details.append(QCoreApplication::translate("Engine", "%1 has the columns %2, not %3")
                                    .arg(name, table->columns.join(QStringLiteral(", ")), expected.columns.join(QStringLiteral(", "))));
        } else if (table->lines != expected.lines) {
            // Looks both ways, so one changed column gives two details. If ImageName lost its NOT
            // NULL, the table "declares ImageName TEXT COLLATE BINARY" and "lacks ImageName TEXT
            // NOT NULL COLLATE BINARY".
            for (const QString& line : table->lines) {
                if (!expected.lines.contains(line))
                    item.details.append(QCoreApplication::translate("Engine", "%1 declares %2, which the format does not").arg(name, line));
            }
            for (const QString& line : expected.lines) {
                if (!table->lines.contains(line))
                    item.details.append(QCoreApplication::translate("Engine", "%1 lacks %2").arg(name, line));
            }
        }
    }
    // Must be settled before the list of tables is added below, since an item passes exactly when
    // no difference was noted.
    item.passed = item.details.isEmpty();
    if (item.passed)
        item.details.append(FormatTables.join(QStringLiteral(", ")));
    return item;
}

CheckItem OtherObjectsItem(const SchemaShape& found)
{
    CheckItem item{QCoreApplication::translate("Engine", "other objects"), true, {}};
    for (const QString& object : found.foreign)
        item.details.append(QCoreApplication::translate("Engine", "%1 is not part of the format").arg(object));
    for (const QString& index : found.indexes) {
        if (!FormatShape().indexes.contains(index))
            item.details.append(QCoreApplication::translate("Engine", "%1 is not part of the format").arg(index));
    }
    // An index that was altered but kept its name is reported twice: its present form above as not
    // part of the format, and the expected form here as missing.
    for (const QString& index : FormatShape().indexes) {
        if (!found.indexes.contains(index))
            item.details.append(QCoreApplication::translate("Engine", "%1 is missing").arg(index));
    }
    item.passed = item.details.isEmpty();
    if (item.passed)
        item.details.append(QCoreApplication::translate("Engine", "none"));
    return item;
}

CheckItem NumberItem(const QString& name, qint64 value, qint64 expected, const QString& shown)
{
    if (value == expected)
        return {name, true, {shown}};
    // `shown` is the expected value as the report writes it. Version 2 where 1 is expected reads
    // "2, expected 1".
    return {name, false, {QCoreApplication::translate("Engine", "%1, expected %2").arg(value).arg(shown)}};
}

} // namespace

FormatFindings ReadFormat(sqlite3* db, const QString& file)
{
    const qint64 applicationId = ReadNumber(db, "PRAGMA application_id", file);
    const qint64 version = ReadNumber(db, "PRAGMA user_version", file);
    const SchemaShape found = DescribeSchema(db, file);
    bool missingTable = false;

    FormatFindings findings;
    // All four items are filled in even when the first already fails, so that a report is
    // complete. Their order is relied on below, where items[1] is the tables and items[2] the
    // other objects.
    findings.items.push_back(
        NumberItem(QCoreApplication::translate("Engine", "application id"), applicationId, ApplicationId, QStringLiteral("0x4C554D58 (LUMX)")));
    findings.items.push_back(TablesItem(found, missingTable));
    findings.items.push_back(OtherObjectsItem(found));
    findings.items.push_back(NumberItem(QCoreApplication::translate("Engine", "format version"), version, FormatVersion, QString::number(FormatVersion)));

    const QString name = Quoted(file);
    // The broadest reason wins. The version is tested before the details of the schema, since a
    // catalogue of another version may well have other columns and should be refused for its
    // version. In the last case front() is valid because a failed item has at least one detail,
    // and the tables' first difference goes before that of the other objects.
    if (applicationId != ApplicationId || missingTable)
        findings.refusal = QCoreApplication::translate("Engine", "The file %1 is not a Lumidex catalogue.").arg(name);
    else if (version != FormatVersion)
        findings.refusal = QCoreApplication::translate("Engine", "The file %1 is a Lumidex catalogue of format version %2, which this program "
                                          "cannot open; it opens format version %3.")
                               .arg(name, QString::number(version), QString::number(FormatVersion));
    else if (!findings.items[1].passed || !findings.items[2].passed)
        findings.refusal = QCoreApplication::translate("Engine", "The file %1 is not in the Lumidex catalogue format: %2.")
                               .arg(name, (findings.items[1].passed ? findings.items[2] : findings.items[1]).details.front());
    return findings;
}

void RequireFormat(sqlite3* db, const QString& file)
{
    const FormatFindings findings = ReadFormat(db, file);
    if (!findings.refusal.isEmpty())
        Raise(NotACatalogue, findings.refusal);
}

} // namespace lumidex::engine::sqlite
