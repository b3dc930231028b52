// A cursor over a query on a catalogue, opened as a dynaset: the keys of the query's rows are
// read at opening (in ID order), the rows themselves by key when a field is read. A DISTINCT
// query holds its values instead and cannot be written.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace lumidex {

class Connection;
class KeptRecords;
class Recordset;

// One column of the current record: Fields("ImageName").Value().
class Field {
public:
    QVariant Value() const;                 // NoCurrentRecord without a current record
    void SetValue(const QVariant& value);   // UpdateWithoutEdit outside AddNew/Edit

private:
    friend class Recordset;
    Field(Recordset& recordset, QString column) : m_recordset(recordset), m_column(std::move(column)) {}
    Recordset& m_recordset;
    QString m_column;
};

class Recordset {
public:
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    // Every move drops a pending AddNew or Edit, as DAO does. After Delete there is no current
    // record (reading a field raises RecordDeleted); MoveNext then goes to the record that
    // followed the deleted one, MovePrevious to the one before it.
    void MoveFirst();     // NoCurrentRecord when empty
    void MoveLast();      // NoCurrentRecord when empty
    void MoveNext();      // past the last record: no current record; NoCurrentRecord when already past it
    void MovePrevious();  // before the first record likewise
    bool BOF() const;
    bool AtEOF() const;   // DAO's EOF; the name EOF is a C macro

    qint32 RecordCount() const;
    qint32 AbsolutePosition() const;  // 0-based; -1 without a current record
    qint64 Key() const;               // the current record's ID; NoCurrentRecord without one
    // Makes the record at 0-based `position` current, as that many moves from the first would;
    // NoCurrentRecord outside 0..RecordCount()-1.
    void SetAbsolutePosition(qint32 position);
    // The ID of the record at 0-based `position` in record-source order, read from the keys held
    // in memory (no catalogue read); nullopt outside 0..RecordCount()-1 and for DISTINCT.
    std::optional<qint64> KeyAt(qint32 position) const;
    // Makes the record with ID `key` current, or when it is gone the first record after it in
    // record order (reading no row); false, and the position unchanged, when no record comes at
    // or after it. OperationNotSupported for a DISTINCT record source.
    bool MoveToKey(qint64 key);
    // The query text the record source was opened with, as DAO's Name gives it.
    const QString& Name() const;

    // Values typed by column: ImageName QString; ImageHeight, ImageWidth, ThumbnailSize qint16;
    // ImageDate, ThumbnailDate QDateTime (local time); ThumbnailImage QByteArray; null as an
    // invalid QVariant. A stored value that does not fit its column's type comes back as stored.
    Field Fields(const QString& column);
    QVariant FieldValue(const QString& column) const;
    QStringList ColumnNames() const;

    void AddNew();
    void Edit();
    void SetFieldValue(const QString& column, const QVariant& value);
    // Writes the record and its thumbnail in one transaction (a savepoint inside an outer
    // Transaction). An added record's key goes to the end and the position stays where it was;
    // after Edit it stays on the edited record. On failure the edit stays pending.
    void Update();
    void CancelUpdate();
    bool EditPending() const;

    void Delete();        // removes the current record (and its thumbnail)
    // The same, keeping what they remove in `kept` first, within the same write, for an undo.
    void Delete(KeptRecords& kept);
    void DeleteAll(KeptRecords& kept);
    // Removes every record of the record source (and their thumbnails) in one write scope;
    // afterwards it is empty and has no current record. Inside a Transaction, when the record
    // source holds every record of the table, the records go by set.
    void DeleteAll();

    // Makes the first match in record-source order current; without a match NoMatch() is true
    // and the position stays where it was. CriteriaSyntax for a text it cannot parse.
    void FindFirst(const QString& criteria);
    // The same from the record after the current one on (from the first without a current
    // record, from the one that took a deleted record's place); NoMatch() when none follows.
    void FindNext(const QString& criteria);
    bool NoMatch() const;

    void Close();

private:
    friend class Database;
    friend class Transaction;
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);
    void DeleteKeeping(KeptRecords* kept);
    void DeleteAllKeeping(KeptRecords* kept);
    std::unique_ptr<Impl> d;
};

} // namespace lumidex
