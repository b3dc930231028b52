// The catalogue format in SQLite terms, defined once: the statements that make a new catalogue,
// and the comparison of a file's schema with what those statements make. Opening a catalogue,
// `check` and every command go by this one definition. Private to the SQLite store.
#pragma once

#include "CheckReport.h"

#include <QString>

#include <vector>

struct sqlite3;

namespace lumidex::engine::sqlite {

extern const char* const CreateSchemaSql;

struct FormatFindings {
    // In report order: application id, tables (their columns and keys), other objects (the
    // indexes, and every trigger, view or table the format does not have), format version.
    std::vector<CheckItem> items;
    // Empty for a file in the format; else the one sentence that says why it is not a catalogue
    // this program can open.
    QString refusal;
};

// Compares the schema of the database on `db` with the format. Raises the store's error for a
// file that cannot be read (locked, damaged where the schema is).
FormatFindings ReadFormat(sqlite3* db, const QString& file);

// Raises NotACatalogue with the refusal unless the database on `db` is in the format.
void RequireFormat(sqlite3* db, const QString& file);

} // namespace lumidex::engine::sqlite
