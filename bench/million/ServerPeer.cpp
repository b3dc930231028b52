// The server catalogues of bench-million, each a database of its own on a PostgreSQL server run
// by tests/pgserver/pg-test-server (kept there for as long as that server lives), and plain libpq
// doing the window's steps on them over the server's Unix socket.
#include "BareConnection.h"
#include "BenchSupport.h"
#include "DBEngine.h"
#include "Peers.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <QUrlQuery>


#include <vector>

namespace lumidex::bench {

namespace {

// The catalogue's names quoted and ?N made $N: the file form of a statement on a server.
QByteArray ServerSql(const char* sql)
{
    // PostgreSQL folds unquoted names to lower case, so these must be quoted: i.ID = ?1 becomes
    // i."ID" = $1. The word boundaries keep ID from matching inside a longer word. Names already
    // quoted, or inside a text literal, would be quoted as well, so such statements must not pass
    // through here.
    static const QRegularExpression names(
        QStringLiteral("\\b(tblImages|tblThumbnails|ID|ImageName|ImageHeight|ImageWidth|ImageDate|ThumbnailDate|"
                       "ThumbnailSize|ThumbnailImage)\\b"));
    static const QRegularExpression placeholders(QStringLiteral("\\?(\\d)"));
    QString text = QString::fromUtf8(sql);
    text.replace(names, QStringLiteral("\"\\1\"")).replace(placeholders, QStringLiteral("$\\1"));
    return text.toUtf8();
}

// Escapes a value for COPY's text format, where tab parts columns and newline ends a row. The
// backslash goes first; later, it would double the backslashes that the other replacements add.
QByteArray CopyText(const char* text)
{
    return QByteArray(text).replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
}

// Streams one query's rows of the file into a COPY, a few megabytes at a time.
void CopyRows(sqlite3* file, const char* select, BareConnection& server, const QByteArray& copy, bool lastIsBlob)
{
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(file, select, -1, &rows, nullptr);
    // From here until CopyEnd the connection takes only COPY data, so nothing else may be run on
    // it in between.
    server.Exec(copy, {}, false);
    QByteArray chunk;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(rows);
        for (int column = 0; column < columns; ++column) {
            chunk += column ? "\t" : "";
            // \N is COPY's NULL, distinct from an empty text. A blob goes as two backslashes, x
            // and hex digits: COPY takes one backslash away and bytea reads the rest, so bytes FF
            // D8 are sent as \\xffd8.
            if (sqlite3_column_type(rows, column) == SQLITE_NULL)
                chunk += "\\N";
            else if (lastIsBlob && column == columns - 1)
                chunk += "\\\\x" + QByteArray(static_cast<const char*>(sqlite3_column_blob(rows, column)),
                                              sqlite3_column_bytes(rows, column)).toHex();
            else
                chunk += CopyText(reinterpret_cast<const char*>(sqlite3_column_text(rows, column)));
        }
        chunk += '\n';
        // Checked after each whole row, so a chunk can pass 4 << 20 = 4,194,304 bytes by up to one
        // row. The exchange leaves `chunk` empty for the next rows.
        if (chunk.size() > (4 << 20))
            server.CopyData(std::exchange(chunk, {}));
    }
    sqlite3_finalize(rows);
    // The rows since the last full chunk, which may be none.
    server.CopyData(chunk);
    server.CopyEnd();
}

// Catalogues are passed around as connection URIs; Uri makes one from a database name and Database
// takes the name back out. Databases are created, dropped and renamed through m_admin, which stays
// on the `postgres` database because none of this can be done to the database one is connected to.
class Server final : public Peer {
public:
    Server(const QString& socketFolder, const QString& folder)
        : m_socketFolder(socketFolder), m_files(FilePeer(folder)), m_admin(Uri(QStringLiteral("postgres")))
    {
    }

    QString Kept(int records) override
    {
        const QString database = QStringLiteral("million_%1").arg(records);
        // Finding the name is enough, as Make gives a database its final name only once it is
        // filled.
        const PgResult found = m_admin.Exec("SELECT 1 FROM pg_database WHERE datname = $1", {database.toUtf8()});
        // The file catalogue is asked for only here, so it too is made only when the server has no
        // database yet.
        if (PQntuples(found.get()) == 0)
            Make(database, m_files->Kept(records), records);
        return Uri(database);
    }
    QString Describe(const QString& kept) override
    {
        const PgResult size = m_admin.Exec(
            "SELECT pg_database_size($1)::text", {Database(kept).toUtf8()}, false);
        return QStringLiteral("a server database of %1 MB").arg(QByteArray(PQgetvalue(size.get(), 0, 0)).toLongLong() / 1e6, 0, 'f', 0);
    }
    // A database made from the kept one as its template: a copy of its files, no rows replayed.
    QString Copy(const QString& from, const QString& name) override
    {
        // Goes unquoted into the SQL, so `name` must be lower case letters, digits or underscores;
        // capitals would be folded.
        const QString database = QStringLiteral("million_%1").arg(name);
        Remove(Uri(database));
        // The template must have no sessions while it is copied. The other methods hold their
        // connections as locals, so these have ended by now.
        m_admin.Exec("CREATE DATABASE " + database.toUtf8() + " TEMPLATE " + Database(from).toUtf8());
        return Uri(database);
    }
    void Remove(const QString& catalogue) override
    {
        // FORCE ends sessions still connected, which would otherwise make the drop fail. IF EXISTS
        // lets Copy call this before the first copy exists.
        m_admin.Exec("DROP DATABASE IF EXISTS " + Database(catalogue).toUtf8() + " WITH (FORCE)");
    }

    double Read(const QString& catalogue, const char* sql, const QByteArray& text) override
    {
        // Started before connecting, as the file peer starts before opening, so the two figures
        // compare.
        QElapsedTimer timer;
        timer.start();
        BareConnection connection(catalogue);
        const PgResult result = connection.Exec(ServerSql(sql), text.isNull() ? std::vector<QByteArray>{} : std::vector{text});
        std::vector<qint64> numbers;
        QStringList texts;
        // A result column has one type for all its rows, so it is asked once and not per value as
        // with SQLite.
        const bool isText = PQftype(result.get(), 0) == 25;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            if (isText)
                texts.append(QString::fromUtf8(PQgetvalue(result.get(), row, 0), PQgetlength(result.get(), row, 0)));
            else
                numbers.push_back(Number(result, row, 0));
        }
        return Milliseconds(timer);
    }

    double FirstRow(const QString& catalogue) override
    {
        QElapsedTimer timer;
        timer.start();
        BareConnection connection(catalogue);
        Row(connection, 1);
        return Milliseconds(timer);
    }

    double Rows(const QString& catalogue, int count) override
    {
        BareConnection connection(catalogue);
        QElapsedTimer timer;
        timer.start();
        for (int id = 1; id <= count; ++id)
            Row(connection, id);
        return Milliseconds(timer) / count;
    }

    double Store(const QString& catalogue, const QByteArray& thumbnail, int run) override
    {
        BareConnection connection(catalogue);
        QElapsedTimer timer;
        timer.start();
        const QByteArray name = QStringLiteral("/pictures/bare/%1.jpg").arg(run).toUtf8();
        connection.Exec("BEGIN");
        connection.Exec(ServerSql("SELECT ID FROM tblImages WHERE ImageName = ?1 AND ThumbnailSize = 100 LIMIT 1"), {name});
        // RETURNING brings the new ID back with the insert, which saves a round trip before the
        // thumbnail is added.
        const PgResult added = connection.Exec(
            ServerSql("INSERT INTO tblImages (ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize) "
                      "VALUES (?1, 300, 400, '2024-01-01T00:00:00', '2024-01-01T00:00:00', 100) RETURNING ID::text"),
            {name}, false);
        // The thumbnail travels as hex text, two digits a byte, and decode turns it back into
        // bytes on the server.
        connection.Exec(ServerSql("INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (?1::bigint, decode(?2, 'hex'))"),
                        {QByteArray(PQgetvalue(added.get(), 0, 0)), thumbnail.toHex()});
        connection.Exec("COMMIT");
        return Milliseconds(timer);
    }

    // One at a time would be two million round trips at a million records; no bare client
    // would, and neither does the window.
    double Deletes(const QString& catalogue, bool bySet) override
    {
        if (!bySet)
            return -1;
        BareConnection connection(catalogue);
        QElapsedTimer timer;
        timer.start();
        connection.Exec("BEGIN");
        // Marks rows as dead without giving their space back; that is left to a later VACUUM.
        connection.Exec(ServerSql("DELETE FROM tblThumbnails"));
        connection.Exec(ServerSql("DELETE FROM tblImages"));
        connection.Exec("COMMIT");
        return Milliseconds(timer);
    }

    double Compact(const QString& catalogue) override
    {
        BareConnection connection(catalogue);
        QElapsedTimer timer;
        timer.start();
        // Runs on the catalogue itself, not on a copy as the file peer does. VACUUM cannot run
        // inside a transaction, so there is no BEGIN.
        connection.Exec(ServerSql("VACUUM (ANALYZE) tblImages, tblThumbnails"));
        return Milliseconds(timer);
    }
    const char* CompactPeer() const override { return "a bare VACUUM (ANALYZE) of the tables"; }

    // Counted in the server's log of every statement, switched on for the while.
    qint64 RoundTrips(const std::function<void()>& action) override
    {
        // The order keeps the switching itself out of the count: the first count comes after the
        // statements that turn logging on, the second before those that turn it off. With 120
        // before and 127 after, the action took 7. The log covers the whole server, so other
        // clients' statements would be counted too.
        Logging(true);
        const qint64 before = LoggedStatements();
        action();
        const qint64 after = LoggedStatements();
        Logging(false);
        return after - before;
    }

private:
    QString Uri(const QString& database) const
    {
        // The host is in the query because it is a folder, which libpq takes as the place of the
        // Unix socket.
        return QStringLiteral("postgresql:///%1?host=%2&user=postgres").arg(database, m_socketFolder);
    }
    // The path of the URI is "/million_100"; mid(1) drops the slash.
    static QString Database(const QString& uri) { return QUrl(uri).path().mid(1); }

    void Make(const QString& database, const QString& file, int records)
    {
        QElapsedTimer timer;
        timer.start();
        // Filled under a name that Kept does not look for, and renamed last; a leftover of a
        // broken run is dropped first.
        const QString partial = database + QStringLiteral("_making");
        m_admin.Exec("DROP DATABASE IF EXISTS " + partial.toUtf8() + " WITH (FORCE)");
        m_admin.Exec("CREATE DATABASE " + partial.toUtf8());
        DBEngine().CreateCatalogue(Uri(partial));
        {
            BareConnection server(Uri(partial));
            const Db source = OpenRaw(file);
            // COPY matches columns by position, so the SELECT and the COPY must list them in the
            // same order.
            CopyRows(source.get(), "SELECT ID, ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize "
                                   "FROM tblImages ORDER BY ID",
                     server, ServerSql("COPY tblImages (ID, ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, "
                                       "ThumbnailSize) FROM STDIN"), false);
            CopyRows(source.get(), "SELECT ID, ThumbnailImage FROM tblThumbnails ORDER BY ID", server,
                     ServerSql("COPY tblThumbnails (ID, ThumbnailImage) FROM STDIN"), true);
            // COPY with given IDs does not move the sequence behind ID, so without this the next
            // insert would get an ID already in use. After 1,000,000 records the next is
            // 1,000,001. The table argument is read as an identifier and needs its own quotes; the
            // column argument is taken literally.
            server.Exec("SELECT setval(pg_get_serial_sequence('\"tblImages\"', 'ID'), (SELECT max(\"ID\") FROM \"tblImages\"))");
            // Gives the planner statistics for the filled tables; copies made from this database
            // as a template carry them along.
            server.Exec("VACUUM ANALYZE");
        }
        // A database can be renamed only while no one is connected to it, hence the block above,
        // which ends `server` first.
        m_admin.Exec("ALTER DATABASE " + partial.toUtf8() + " RENAME TO " + database.toUtf8());
        std::printf("made the server database %s from %s: %d records in %.1f s\n", qPrintable(database), qPrintable(file),
                    records, Milliseconds(timer) / 1e3);
    }

    void Row(BareConnection& connection, qint64 id)
    {
        // Translated once and kept, so Rows does not pay for the replacing on each record.
        static const QByteArray sql = ServerSql(
            "SELECT i.ImageName, i.ImageHeight, i.ImageWidth, i.ImageDate, i.ThumbnailDate, i.ThumbnailSize, "
            "t.ThumbnailImage FROM tblImages i LEFT JOIN tblThumbnails t ON t.ID = i.ID WHERE i.ID = ?1::bigint");
        const PgResult result = connection.Exec(sql, {QByteArray::number(id)});
        // An ID that is not there decodes nothing and raises no error, as in the file peer.
        if (PQntuples(result.get()) == 1) {
            QImage image;
            image.loadFromData(reinterpret_cast<const uchar*>(PQgetvalue(result.get(), 0, 6)), PQgetlength(result.get(), 0, 6));
        }
    }

    void Logging(bool on)
    {
        // ALTER SYSTEM only writes the setting down for the whole server; it takes effect with the
        // reload that follows. RESET removes the entry, so the server's own configuration holds
        // again.
        m_admin.Exec(on ? "ALTER SYSTEM SET log_statement = 'all'" : "ALTER SYSTEM RESET log_statement");
        m_admin.Exec("SELECT pg_reload_conf()");
        QThread::msleep(300);  // the reload reaches the other backends a moment later
    }

    // Counts from the start of the log, so only the difference between two calls means something.
    qint64 LoggedStatements() const
    {
        QFile log(QDir(m_socketFolder).filePath(QStringLiteral("primary.log")));
        if (!log.open(QIODevice::ReadOnly))
            qFatal("no server log in %s", qPrintable(m_socketFolder));
        qint64 count = 0;
        // The server logs a plain query as "statement:" and one with separately sent parameters as
        // "execute". Further lines of a long statement carry neither mark, so it counts once.
        for (const QByteArray& line : log.readAll().split('\n'))
            count += line.contains("LOG:  statement:") || line.contains("LOG:  execute");
        return count;
    }

    // Must stay declared before m_admin: members are made in this order, and m_admin's URI is
    // built from this folder.
    QString m_socketFolder;
    std::unique_ptr<Peer> m_files;
    BareConnection m_admin;
};

} // namespace

std::unique_ptr<Peer> ServerPeer(const QString& server, const QString& folder)
{
    return std::make_unique<Server>(server, folder);
}

} // namespace lumidex::bench
