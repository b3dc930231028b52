// An open catalogue, and the transaction that groups writes on it. A Database and the record
// sources opened from it share one connection to the catalogue's store, which closes when the
// last of them is closed or destroyed.
#pragma once

#include "KeptRecords.h"
#include "Recordset.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumidex {

namespace engine {
class Store;
}

inline constexpr int dbOpenDynaset = 2;

// A page of the distinct values of one column, in the order a DISTINCT record source lists them.
struct DistinctPage {
    std::vector<QVariant> values;  // as FieldValue gives them
    QVariant after;                // where the next page starts, in the catalogue's own terms
    bool last = false;             // no values follow
};

// What a grid of thumbnails shows of one record. Values typed as FieldValue gives them.
struct ThumbnailTile {
    qint64 id = 0;
    QVariant imageName, thumbnailSize, imageWidth, imageHeight;
    QByteArray thumbnail;   // the stored picture data; empty when there is none to show
    bool tooLarge = false;  // the stored thumbnail is larger than this program reads
};

class Database {
public:
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    ~Database();

    // Accepts "Select [DISTINCT] <*|columns> FROM tblImages [WHERE <condition>]". Raises
    // QuerySyntax, UnknownColumn or NotACatalogue for a text it cannot turn into a query.
    Recordset OpenRecordset(const QString& query, int type = dbOpenDynaset);
    // Up to `limit` distinct values of the column `column` over every record, from the first
    // (`after` nullopt) or after the page whose `after` is given; read from the column's index,
    // so that a long list costs only the pages asked for.
    DistinctPage ReadDistinctPage(const QString& column, const std::optional<QVariant>& after, int limit);
    // The tiles of the records of `keys` (IDs) that the catalogue still holds, in ascending ID
    // order; a key it no longer holds is simply absent. One statement, one round trip on a
    // server, however many keys.
    std::vector<ThumbnailTile> ReadThumbnails(std::span<const qint64> keys);
    // Raises what opening a record source over every record would raise when the records cannot
    // be read (rights, locks, damage, a server gone), at less cost where the store can: a server
    // reads one record instead of counting them all.
    void RequireRecordsReadable();
    void Close();
    // The catalogue as the user knows it: the file's absolute path, or the server address
    // without a password.
    QString Name() const;
    // The space the catalogue takes now, in bytes (for a file: its length).
    qint64 SizeInBytes() const;
    // True while a Transaction is open on this catalogue's connection.
    bool InTransaction() const;
    // Checks the catalogue's integrity (IntegrityFailed, nothing changed, when it finds faults),
    // then compacts it in place. Other programs on the catalogue wait for it or are told it is
    // busy; none loses a record. Not inside a Transaction.
    void Compact();
    // Puts the records a delete kept back into the catalogue, in one write transaction: each
    // under the ID it had while no record holds that ID now, the others under new IDs at the
    // end, fields and thumbnails byte for byte. Not inside a Transaction.
    PutBackOutcome PutBack(const KeptRecords& kept);

private:
    friend class Workspace;
    friend class DBEngine;
    friend class Transaction;
    friend class ChangeWatch;
    explicit Database(std::shared_ptr<engine::Store> store);
    std::shared_ptr<engine::Store> m_store;
};

// Rolls back unless committed: every write between construction and Commit() lands together or
// not at all.
class Transaction {
public:
    explicit Transaction(Database& database);
    explicit Transaction(Recordset& recordset);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void Commit();

private:
    std::shared_ptr<engine::Store> m_store;
    bool m_open = false;
};

} // namespace lumidex
