// The bare floor bench-million sets the window's figures beside: the same steps as plain SQLite
// on a file or plain libpq on a server over its Unix socket, with no window and no engine; and
// the catalogues of many records each run starts from (made on first use and kept: files in the
// benchmark folder, databases on the server).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace lumidex::bench {

inline constexpr int SizeCount = 5;
inline constexpr qint16 Sizes[SizeCount] = {60, 100, 140, 180, 200};

// Record i (from 0) is name i / 5 at size class i % 5.
QString MillionName(int nameIndex);

class Peer {
public:
    virtual ~Peer() = default;

    // The kept catalogue of `records` records, made on first use; what the report calls it.
    virtual QString Kept(int records) = 0;
    virtual QString Describe(const QString& kept) = 0;
    // A catalogue in the kept one's state under `name`, replacing an earlier one of that name.
    virtual QString Copy(const QString& from, const QString& name) = 0;
    virtual void Remove(const QString& catalogue) = 0;

    // Runs `sql` (written as for a file: ?1 for the text, when given) on a connection of its
    // own, keeping every row as a caller would (keys as numbers, names as texts).
    virtual double Read(const QString& catalogue, const char* sql, const QByteArray& text = {}) = 0;
    // One record's columns and its thumbnail, decoded: the first on a new connection, then
    // `count` in a row on one connection (per record).
    virtual double FirstRow(const QString& catalogue) = 0;
    virtual double Rows(const QString& catalogue, int count) = 0;
    // Looks for a picture of size 100 by name and adds it with its thumbnail, in one transaction.
    virtual double Store(const QString& catalogue, const QByteArray& thumbnail, int run) = 0;
    // Deletes every record in one transaction: by set, or one at a time (-1 where a bare client
    // would not).
    virtual double Deletes(const QString& catalogue, bool bySet) = 0;
    // What Compact Database stands beside: the shell's integrity check and VACUUM on a copy of
    // a file, a plain VACUUM (ANALYZE) of the tables on a server.
    virtual double Compact(const QString& catalogue) = 0;
    virtual const char* CompactPeer() const = 0;
    // Statements the server saw while `action` ran, -1 for a file.
    virtual qint64 RoundTrips(const std::function<void()>& action) = 0;
};

std::unique_ptr<Peer> FilePeer(const QString& folder);
// `server`: the socket folder of a server run by tests/pgserver/pg-test-server, where its log is;
// the file catalogues in `folder` are copied to it.
std::unique_ptr<Peer> ServerPeer(const QString& server, const QString& folder);

} // namespace lumidex::bench
