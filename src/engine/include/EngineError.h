// Errors of the catalogue engine. The numbers follow the ones the window's handlers test
// (3021, 3077) and give every other failure a number of its own and a description that names
// the catalogue where one is concerned. Every number the engine raises is named here.
#pragma once

#include "LumidexError.h"

namespace lumidex {

namespace EngineErrorNumber {
inline constexpr int UpdateWithoutEdit = 3020;      // Update or CancelUpdate without AddNew or Edit
inline constexpr int NoCurrentRecord = 3021;        // no current record (also: empty record source)
inline constexpr int FileNotFound = 3024;           // the catalogue file does not exist
inline constexpr int DiskFull = 3026;               // not enough space on disk
inline constexpr int ReadOnly = 3027;               // the catalogue or record source cannot be written
inline constexpr int DiskError = 3043;              // any other input/output failure
inline constexpr int NotAFile = 3044;               // the path is a folder or otherwise not a file
inline constexpr int FileLocked = 3045;             // locked by another program past the busy timeout
inline constexpr int NotADatabase = 3049;           // not an SQLite file, or a damaged one
inline constexpr int UnknownColumn = 3070;          // a query names a column the catalogue lacks
inline constexpr int QuerySyntax = 3075;            // a query text the parser does not accept
inline constexpr int CriteriaSyntax = 3077;         // a FindFirst criteria text that cannot be parsed
inline constexpr int NotACatalogue = 3078;          // a database without tblImages or with another application id
inline constexpr int RecordDeleted = 3167;          // the current record was deleted
inline constexpr int DatabaseExists = 3204;         // a destination that already exists
inline constexpr int OperationNotSupported = 3251;  // e.g. FindFirst on a DISTINCT record source
inline constexpr int ItemNotFound = 3265;           // Fields() with an unknown column name
inline constexpr int FieldRequired = 3314;          // Update of a record whose ImageName is null
inline constexpr int NumericOverflow = 3349;        // a value outside its column's 16-bit range
inline constexpr int ObjectClosed = 3420;           // an object used after Close
inline constexpr int DataTypeConversion = 3421;     // a value that cannot become its column's type
inline constexpr int IntegrityFailed = 3500;        // a catalogue that fails the integrity check before compaction
// A catalogue on a PostgreSQL server
inline constexpr int LoginFailed = 3029;            // the server refused the user name or password
inline constexpr int FormatTooNew = 3041;           // a catalogue of a newer format version than this program's
inline constexpr int InvalidLocator = 3055;         // a server address libpq cannot read
inline constexpr int PermissionDenied = 3112;       // the user may not read the catalogue
inline constexpr int ServerUnavailable = 3151;      // server unreachable, refusing, or gone mid-command
inline constexpr int CommitUnknown = 3152;          // the server gone during a COMMIT: the change may have been kept
inline constexpr int ServerTimeout = 3234;          // the server cancelled a statement that ran too long
} // namespace EngineErrorNumber

class EngineError : public Error {
public:
    EngineError(int number, QString description, int cause = 0) : Error(number, std::move(description)), m_cause(cause) {}

    // The store's own code for the failure (SQLite's extended result code, for a file); 0 when
    // the engine itself found the fault.
    int Cause() const noexcept { return m_cause; }

private:
    int m_cause;
};

} // namespace lumidex
