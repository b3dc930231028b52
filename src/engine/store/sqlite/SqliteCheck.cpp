// Checking a catalogue file: SQLite's integrity check of every page, then the catalogue format
// (application id, tables and their columns, any other schema object, format version). Opening a catalogue to work on it
// refuses damaged or foreign files early; this check looks inside such files, read-only, and
// says what is wrong with them.
#include "store/sqlite/SqliteStore.h"

#include "Failure.h"
#include "store/sqlite/SqliteConnection.h"
#include "store/sqlite/SqliteFiles.h"
#include "store/sqlite/SqliteFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace lumidex::engine::sqlite {

namespace {

using namespace EngineErrorNumber;

struct CloseConnection {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using ReadOnlyConnection = std::unique_ptr<sqlite3, CloseConnection>;
using CheckStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The rows of a pragma, every value as text; `code` is SQLite's result.
struct Rows {
    int code = SQLITE_OK;
    QString error;
    std::vector<QStringList> values;

    bool Ok() const { return code == SQLITE_OK; }
    QStringList Column(int index) const
    {
        QStringList column;
        for (const QStringList& row : values)
            column.append(row.value(index));
        return column;
    }
};

Rows Query(sqlite3* connection, const char* sql)
{
    Rows rows;
    sqlite3_stmt* raw = nullptr;
    rows.code = sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr);
    const CheckStatement statement(raw);
    int step = rows.code == SQLITE_OK ? sqlite3_step(statement.get()) : rows.code;
    while (step == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i)
            row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i))));
        rows.values.push_back(row);
        step = sqlite3_step(statement.get());
    }
    rows.code = step == SQLITE_DONE ? SQLITE_OK : step;
    if (!rows.Ok())
        rows.error = QString::fromUtf8(sqlite3_errmsg(connection));
    return rows;
}

CheckItem IntegrityItem(sqlite3* connection, const Rows& integrity)
{
    if (!integrity.Ok())
        return {QCoreApplication::translate("Engine", "integrity"), false, {integrity.error}};
    if (integrity.Column(0) != QStringList{QStringLiteral("ok")})
        return {QCoreApplication::translate("Engine", "integrity"), false, integrity.Column(0)};
    // Thumbnails whose record is gone: each record and its thumbnail are written together.
    const Rows orphans = Query(connection, "PRAGMA foreign_key_check(tblThumbnails)");
    if (orphans.Ok() && !orphans.values.empty())
        return {QCoreApplication::translate("Engine", "integrity"), false,
                {QCoreApplication::translate("Engine", "%1 thumbnails belong to no record").arg(orphans.values.size())}};
    return {QCoreApplication::translate("Engine", "integrity"), true, {QCoreApplication::translate("Engine", "ok")}};
}

} // namespace

CheckReport Check(const QString& given, const StoreOptions& options)
{
    const QString path = QFileInfo(given).absoluteFilePath();
    const QFileInfo info(path);
    // What killed copies to this name left beside it goes first: nothing ever opens it.
    if (!info.isDir())
        RemoveStaleTemporaries(info);
    if (!info.exists())
        Raise(FileNotFound, QCoreApplication::translate("Engine", "The file %1 does not exist.").arg(Quoted(path)));
    if (info.isDir())
        Raise(NotAFile, QCoreApplication::translate("Engine", "The path %1 is a folder, not a catalogue file.").arg(Quoted(path)));
    // SQLite would wait forever to read a FIFO that no program writes.
    if (!info.isFile())
        Raise(NotAFile, QCoreApplication::translate("Engine", "The path %1 is not an ordinary file, so it cannot be a catalogue.").arg(Quoted(path)));

    CheckReport report;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const ReadOnlyConnection connection(raw);
    if (opened != SQLITE_OK) {
        report.reason = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QCoreApplication::translate("Engine", "cannot open it");
        return report;
    }
    Harden(connection.get());
    sqlite3_busy_timeout(connection.get(), static_cast<int>(options.busyTimeout.count()));

    // Reading the header tells an SQLite file from anything else.
    const Rows header = Query(connection.get(), "PRAGMA application_id");
    if (header.code == SQLITE_NOTADB) {
        report.verdict = Verdict::NotACatalogue;
        report.reason = QCoreApplication::translate("Engine", "not an SQLite database (%1)").arg(header.error);
        return report;
    }
    if (header.code == SQLITE_CORRUPT) {
        report.verdict = Verdict::Damaged;
        report.items.push_back({QCoreApplication::translate("Engine", "integrity"), false, {header.error}});
        return report;
    }
    if (header.code == SQLITE_READONLY && QFile::exists(path + QStringLiteral("-journal"))) {
        // A hot journal: rolling it back is a write, which a check never makes.
        report.reason = QCoreApplication::translate("Engine", "an interrupted write left %1 to be undone; opening the catalogue once "
                                       "(with the window or 'lumidex-catalogue list') undoes it, then check again")
                            .arg(u'"' + QDir::toNativeSeparators(path + QStringLiteral("-journal")) + u'"');
        return report;
    }
    if (!header.Ok()) {
        report.reason = header.error;
        return report;
    }

    const Rows integrity = Query(connection.get(), "PRAGMA integrity_check(20)");
    if (!integrity.Ok() && integrity.code != SQLITE_CORRUPT) {
        report.reason = integrity.error;  // locked, or no permission: nothing is known about the pages
        return report;
    }
    report.items.push_back(IntegrityItem(connection.get(), integrity));
    const bool damaged = !report.items.front().passed;
    FormatFindings format;
    try {
        format = ReadFormat(connection.get(), path);
    } catch (const EngineError&) {
        // A damaged schema: the integrity item above says what is wrong.
        if (!damaged)
            throw;
    }
    report.items.insert(report.items.end(), format.items.begin(), format.items.end());
    report.verdict = damaged                    ? Verdict::Damaged
                   : !format.refusal.isEmpty()  ? Verdict::NotACatalogue
                                                : Verdict::Sound;
    return report;
}

} // namespace lumidex::engine::sqlite
