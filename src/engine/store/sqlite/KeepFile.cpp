// The keep file: one table of whole records in the order they were kept.
#include "store/sqlite/KeepFile.h"

#include "Failure.h"
#include "store/sqlite/SqliteConnection.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

namespace lumidex::engine::sqlite {

namespace {

using namespace EngineErrorNumber;

// Columns without a declared type keep every value's own kind (integer, real, text, blob).
constexpr const char* Schema = "CREATE TABLE kept (place INTEGER PRIMARY KEY, ID INTEGER NOT NULL, ImageName, "
                               "ThumbnailImage, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize)";
constexpr int ValueColumns = static_cast<int>(Columns.size());

QVariant KeptValue(const Statement& statement, int column)
{
    return statement.Type(column) == SQLITE_TEXT ? QVariant::fromValue(StoredText{statement.Bytes(column)})
                                                 : statement.Value(column);
}

} // namespace

KeepFile::KeepFile(const QString& path)
{
    QFile file(path);
    // Made empty first, with its owner's rights only: SQLite would make it readable by all.
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        Raise(DiskError, QCoreApplication::translate("Engine", "The deleted records cannot be kept for undoing: the file %1 cannot be made (%2).")
                             .arg(Quoted(path), file.errorString()));
    }
    file.close();
    m_connection = Connection::OpenScratch(path);
    m_connection->Execute(Schema);
}

KeepFile::~KeepFile() = default;

void KeepFile::Add(const std::vector<StoredRecord>& records)
{
    // The columns in the order of the catalogue's column table, after the place and the ID.
    Statement insert(*m_connection, "INSERT INTO kept VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const qint64 before = m_count;
    m_connection->Execute("BEGIN");
    try {
        for (const StoredRecord& record : records) {
            insert.Bind(1, m_count + 1);
            insert.Bind(2, record.key);
            for (int i = 0; i < ValueColumns; ++i)
                insert.Bind(3 + i, record.values[static_cast<std::size_t>(i)].value_or(QVariant()));
            insert.Run();
            ++m_count;
        }
        m_connection->Execute("COMMIT");
    } catch (...) {
        sqlite3_exec(m_connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_count = before;
        throw;
    }
}

std::vector<KeepFile::Kept> KeepFile::ReadAfter(qint64 after, int limit)
{
    Statement read(*m_connection, "SELECT * FROM kept WHERE place > ?1 ORDER BY place LIMIT ?2");
    read.Bind(1, after);
    read.Bind(2, static_cast<qint64>(limit));
    StatementScope scope(read);
    std::vector<Kept> kept;
    while (read.Step()) {
        Kept one{read.Int(0), {read.Int(1), {}}};
        for (int i = 0; i < ValueColumns; ++i)
            one.record.values[static_cast<std::size_t>(i)] = KeptValue(read, 2 + i);
        kept.push_back(std::move(one));
    }
    return kept;
}

} // namespace lumidex::engine::sqlite
