// The catalogue format on a PostgreSQL server: the same tables and column names as in a file
// (quoted, so their letter case holds), in one schema of a database, with a one-row marker table
// holding the format version. Every table name the store writes into SQL is qualified with the
// catalogue's schema, quoted by libpq, so no search path can send a statement elsewhere; every
// value is a bound parameter.
#pragma once

#include "CheckReport.h"
#include "PgConnection.h"
#include "Query.h"
#include "Schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumidex::engine::pg {

// The marker's name for a Lumidex catalogue, as the file's application id is 'LUMX'.
inline constexpr const char* ApplicationName = "LUMX";

// The qualified names of the catalogue's tables in one schema.
struct Tables {
    explicit Tables(const QString& schema);
    QByteArray schema;      // quoted identifier
    QByteArray images;      // "schema"."tblImages"
    QByteArray thumbnails;  // "schema"."tblThumbnails"
    QByteArray marker;      // "schema"."tblCatalogue"
};

// Every table, view, sequence and index in the connection's schema, read in one round trip.
QStringList ReadSchemaRelations(PgConnection& connection);

// The statement that describes the schema with the object id `schemaId` as the server's own
// catalogue holds it: its relations and their kinds, the columns with their types, collations,
// defaults and storage, constraints, indexes, triggers, rules, policies, inheritance, and the
// identity's sequence. It takes no parameters (the id is our own number), so it can travel in
// one round trip with the statements that start a write.
QByteArray ShapeSql(qint64 schemaId);
// Raises NotACatalogue, naming the first difference, unless `shape` (the answer to ShapeSql)
// describes what CreateCatalogueTables makes and nothing more. `named` is the catalogue as
// messages name it.
void RequireFormat(const Result& shape, const QString& named);

// Raises NotACatalogue for a schema without the marker and both tables, FormatTooNew for a
// newer format version, NotACatalogue for a schema that differs from what CreateCatalogueTables
// makes. Changes nothing. `complete` is false for a copy still being made.
struct Marker {
    int formatVersion = 0;
    bool complete = true;
};
Marker CheckIsCatalogue(PgConnection& connection, const Tables& tables);

// What a check finds in the connection's schema: the tables with their columns, keys and
// indexes, every other object in it or on its tables, the marker with its format version, and
// whether a copy into it finished. Changes nothing; Unreadable with the
// reason when the user may not look.
CheckReport CheckCatalogue(PgConnection& connection, const Tables& tables);

// Creates the tables in the connection's schema, which must hold nothing yet (DatabaseExists
// otherwise). `complete` false marks a catalogue a copy is still filling.
void CreateCatalogueTables(PgConnection& connection, const Tables& tables, bool complete = true);

// The SQL expression of a column for the "tblImages" row in scope: dates as the engine's
// 'yyyy-MM-ddTHH:mm:ss' text where they are compared, so comparisons behave as on a file.
QByteArray ColumnSql(const ColumnDef& column, const Tables& tables);
// A condition as SQL; its literals are appended to `params` and referenced as $n.
QByteArray ConditionSql(const Condition& condition, const Tables& tables, Params& params);

} // namespace lumidex::engine::pg
