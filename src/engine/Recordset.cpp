// The record source: moves over the keys read at opening, reads rows by key on demand and
// writes records (with their thumbnails) inside write scopes, so that every write lands whole
// and joins an outer Transaction when there is one. What is stored, and how, is the store's.
#include "RecordsetImpl.h"

#include "KeptRecordsImpl.h"

#include "Failure.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace lumidex {

using namespace engine;
using namespace EngineErrorNumber;

namespace {

// Keeps a cursor, made of `at` and `index`, over a list of record keys or, for a distinct query,
// over a flat table of values. Stored values pass through Typed when read and through Storable
// when set; between AddNew or Edit and Update the buffer holds them in stored form. Moves go
// through MoveTo, which drops that buffer. Update and the deletes change the store first and the
// key list after the write scope is released, so a failed write leaves the list as it was.
// Searches are binary while the keys ascend and linear otherwise.
constexpr QStringView DateFormat = u"yyyy-MM-dd'T'HH:mm:ss";

// Reads the stored date forms 'yyyy-MM-ddTHH:mm:ss' and 'yyyy-MM-dd' directly: this runs for
// two fields of every record shown, and a format-string parse costs far more.
QDateTime ParseDate(const QString& text)
{
    // Reads ASCII digits only and gives -1 on any other character. It does not check the length,
    // so it may run only after the size test below.
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const auto at = [&](qsizetype i, char16_t c) { return text[i] == QChar(c); };
    // Only the two exact lengths pass, which keeps each fixed position read below inside the text.
    if (text.size() != 10 && text.size() != 19)
        return {};
    if (!at(4, u'-') || !at(7, u'-'))
        return {};
    const int year = digits(0, 4);  // -1 for a non-digit, which QDate would take as a year BC
    if (year < 1)
        return {};
    // A -1 for the month or day makes the date invalid by itself, so only the year needed a test
    // of its own.
    const QDate date(year, digits(5, 2), digits(8, 2));
    if (text.size() == 10)
        return date.isValid() ? date.startOfDay() : QDateTime();
    if (!at(10, u'T') || !at(13, u':') || !at(16, u':'))
        return {};
    const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// A stored value as its column's type; a value that does not fit comes back as stored.
// Takes the stored value by value so that text and bytes, the common case, move through.
QVariant Typed(const ColumnDef& column, QVariant stored)
{
    switch (column.kind) {
    case ColumnKind::Int16:
        if (stored.typeId() == QMetaType::LongLong) {
            const qint64 number = stored.toLongLong();
            // A number outside the 16-bit range, such as 40000, is not cut down but returned as
            // the qint64 it was stored as.
            if (number >= std::numeric_limits<qint16>::min() && number <= std::numeric_limits<qint16>::max())
                return QVariant::fromValue<qint16>(static_cast<qint16>(number));
        }
        return stored;
    case ColumnKind::DateTime:
        if (stored.typeId() == QMetaType::QString) {
            const QDateTime date = ParseDate(stored.toString());
            if (date.isValid())
                return date;
        }
        return stored;
    case ColumnKind::Text:
    case ColumnKind::Blob:
        return stored;
    }
    return stored;
}

[[noreturn]] void ConversionError(const ColumnDef& column, const QVariant& value)
{
    Raise(DataTypeConversion, QCoreApplication::translate("Engine", "The value '%1' cannot be stored in the field %2.")
                                  .arg(value.toString(), QLatin1StringView(column.name)));
}

// Checks against the 16-bit range but returns a qint64, the stored form that Typed looks for when
// reading back.
QVariant StorableNumber(const ColumnDef& column, const QVariant& value)
{
    qint64 number = 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double real = value.toDouble();
        // Infinities, NaN and huge values cannot be cast to an integer with a defined result, so
        // they become the largest qint64 and fail the range check below. Others are rounded: 2.5
        // gives 2 and 3.5 gives 4 in the default rounding mode.
        if (!std::isfinite(real) || std::fabs(real) > 1e9)
            number = std::numeric_limits<qint64>::max();
        else
            number = static_cast<qint64>(std::nearbyint(real));  // to even, as a whole-number cast does
    } else {
        bool ok = false;
        // Text holding a whole number, such as "12", is accepted; "abc" raises a conversion error
        // rather than an overflow.
        number = value.toLongLong(&ok);
        if (!ok)
            ConversionError(column, value);
    }
    if (number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max()) {
        Raise(NumericOverflow, QCoreApplication::translate("Engine", "The value %1 is too large for the field %2, which holds whole "
                                              "numbers from -32768 to 32767.")
                                   .arg(value.toString(), QLatin1StringView(column.name)));
    }
    return QVariant::fromValue<qint64>(number);
}

// Date-times are turned to local time and stored without a zone or fractions of a second. Text
// must have one of the two forms ParseDate reads; a value of any other type leaves the date
// invalid and raises a conversion error.
QVariant StorableDate(const ColumnDef& column, const QVariant& value)
{
    QDateTime date;
    if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().toLocalTime();
    else if (value.typeId() == QMetaType::QDate)
        date = value.toDate().startOfDay();
    else if (value.typeId() == QMetaType::QString)
        date = ParseDate(value.toString());
    if (!date.isValid())
        ConversionError(column, value);
    return date.toString(DateFormat);
}

// A value given to SetFieldValue in the form it is stored in; null and invalid mean NULL.
QVariant Storable(const ColumnDef& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (column.kind) {
    case ColumnKind::Text:
        if (!value.canConvert<QString>())
            ConversionError(column, value);
        return value.toString();
    case ColumnKind::Blob:
        if (!value.canConvert<QByteArray>())
            ConversionError(column, value);
        return value.toByteArray();
    case ColumnKind::Int16:
        return StorableNumber(column, value);
    case ColumnKind::DateTime:
        return StorableDate(column, value);
    }
    return {};
}

// The span of the whole table's keys when they are a run of consecutive numbers.
std::optional<Store::KeySpan> KeyRun(Store& store)
{
    const Store::KeySpan span = store.Span();
    qint64 width = 0;  // keys at both ends of the number range must not overflow
    // Keys 5 to 9 with a count of 5 have a width of 4, one less than the count, and so form a run.
    // Keys 5, 6 and 9 also have a width of 4 but a count of 3, so they do not. An empty table
    // passes as a run of no keys.
    if (span.count != 0 && (qSubOverflow(span.last, span.first, &width) || width != span.count - 1))
        return std::nullopt;
    return span;
}

} // namespace

// Opens Typed to the rest of the engine, so that pages and tiles in Database convert values just
// as record fields do.
QVariant TypedValue(const ColumnDef& column, QVariant stored)
{
    return Typed(column, std::move(stored));
}


// A run is held as its first key and a count, with no list behind it, so an unfiltered source over
// a million consecutive IDs costs two numbers.
void KeyList::AssignRun(qint64 first, qint64 count)
{
    m_run = true;
    m_first = first;
    m_count = count;
    m_keys.clear();
}

void KeyList::Assign(const std::vector<qint64>& keys)
{
    m_run = false;
    m_keys.assign(keys.begin(), keys.end());
}

// Changes a run into a written list before an edit that a run cannot express: first 7 and count 3
// become 7, 8, 9. A list already written out is left alone.
void KeyList::WriteOut()
{
    if (!m_run)
        return;
    m_keys.resize(static_cast<std::size_t>(m_count));
    std::iota(m_keys.begin(), m_keys.end(), m_first);
    m_run = false;
}

void KeyList::push_back(qint64 key)
{
    qint64 step = 0;
    // A key just past the end lengthens the run: first 7 and count 3 accept 10, whose step is 3.
    // An empty run accepts any key as its new start. Subtracting with an overflow check avoids
    // computing an end that might lie beyond the number range.
    if (m_run && (m_count == 0 || (!qSubOverflow(key, m_first, &step) && step == m_count))) {
        m_first = m_count == 0 ? key : m_first;
        ++m_count;
        return;
    }
    WriteOut();
    m_keys.push_back(key);
}

void KeyList::erase(std::size_t index)
{
    // Removing either end leaves a shorter run; removing a key from the middle forces the list to
    // be written out.
    if (m_run && (index == 0 || index + 1 == size())) {
        // The last remaining key does not advance m_first, which could overflow at the top of the
        // range; push_back sets it afresh when the run is empty.
        if (index == 0 && m_count > 1)
            ++m_first;
        --m_count;
        return;
    }
    WriteOut();
    m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(index));
}

// Loads what the cursor moves over in one of three ways: the values themselves for a distinct
// query, a run when there is no WHERE and the table's keys have no gaps, and otherwise a list of
// keys. It then stands on the first record if there is one.
Recordset::Impl::Impl(std::shared_ptr<Store> shared, SelectQuery query)
    : store(std::move(shared)), columns(std::move(query.columns)), distinct(query.distinct)
{
    if (distinct) {
        values = store->DistinctValues(columns, query.where.get());
        // The values lie row after row, so the remainder gives the column: with 3 columns, value 7
        // belongs to row 2, column 1, counting from 0.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = Typed(*columns[i % columns.size()], std::move(values[i]));
    } else if (const std::optional<Store::KeySpan> run = query.where ? std::nullopt : KeyRun(*store)) {
        keys.AssignRun(run->first, run->count);
    } else {
        keys.Assign(store->Keys(query.where.get()));
    }
    if (Count() > 0)
        MoveTo(At::Record, 0);
}

qint32 Recordset::Impl::Count() const
{
    return static_cast<qint32>(distinct ? values.size() / columns.size() : keys.size());
}

// Searches the selected columns, not the whole table, so a catalogue column the query left out
// raises ItemNotFound too.
const ColumnDef& Recordset::Impl::Selected(const QString& name) const
{
    for (const ColumnDef* column : columns) {
        if (name.compare(QLatin1StringView(column->name), Qt::CaseInsensitive) == 0)
            return *column;
    }
    Raise(ItemNotFound, QCoreApplication::translate("Engine", "The record source has no field '%1'.").arg(name));
}

void Recordset::Impl::RequireCurrent() const
{
    if (at == At::Deleted)
        Raise(RecordDeleted, QCoreApplication::translate("Engine", "The current record has been deleted."));
    if (at != At::Record)
        Raise(NoCurrentRecord, QCoreApplication::translate("Engine", "There is no current record."));
}

void Recordset::Impl::RequireWritable() const
{
    if (distinct)
        Raise(ReadOnly, QCoreApplication::translate("Engine", "This record source lists distinct values; its records cannot be changed."));
}

void Recordset::Impl::DropPending()
{
    pending = Pending::None;
    buffer = {};
}

// Does no range check: with At::Record the caller must pass a position below Count().
void Recordset::Impl::MoveTo(At where, qint32 position)
{
    // As in DAO, moving away from a pending AddNew or Edit drops it.
    DropPending();
    at = where;
    index = position;
}

QVariant Recordset::Impl::Stored(const ColumnDef& column)
{
    const qint64 key = keys[static_cast<std::size_t>(index)];
    // One row is kept, so reading several fields of a record asks the store once. Whatever changes
    // the record through this source must reset cachedKey, or the old values would still be shown.
    if (cachedKey != key) {
        const bool showsThumbnails = std::find(columns.begin(), columns.end(), &ThumbnailColumn) != columns.end();
        std::optional<PlainRow> row = store->ReadRow(key, showsThumbnails);
        if (!row)
            Raise(RecordDeleted, QCoreApplication::translate("Engine", "The record has been deleted, perhaps by another program."));
        cachedRow = std::move(*row);
        cachedKey = key;
    }
    if (column.plainIndex >= 0)
        return cachedRow[static_cast<std::size_t>(column.plainIndex)];
    // Thumbnail bytes are read only when asked for, and never kept.
    return store->ReadThumbnail(key);
}

// During AddNew or Edit a value already set wins. A field not yet set reads as null in a new
// record, and as the stored value in an edited one.
QVariant Recordset::Impl::CurrentValue(const ColumnDef& column)
{
    if (pending != Pending::None) {
        const auto& buffered = buffer[static_cast<std::size_t>(ColumnIndex(column))];
        if (buffered)
            return Typed(column, *buffered);
        if (pending == Pending::AddNew)
            return {};
    }
    RequireCurrent();
    if (distinct) {
        // Found by address, which works because the caller gets the column from Selected. In a
        // source of 3 columns, the second column of row 2 is at 2 * 3 + 1 = 7.
        const auto place = std::find(columns.begin(), columns.end(), &column) - columns.begin();
        return values[static_cast<std::size_t>(index) * columns.size() + static_cast<std::size_t>(place)];
    }
    return Typed(column, Stored(column));
}

// Returns a position in the key list, not a key, and looks at positions from `from` onwards; a
// `from` at or past the end finds nothing.
std::optional<qint32> Recordset::Impl::Find(const Condition& condition, std::size_t from)
{
    std::optional<qint32> first;
    if (from >= keys.size())
        return first;
    if (keysAscending) {
        // The first match in ID order that belongs to this record source is its first in order.
        const std::optional<engine::Key> after = from > 0 ? std::optional(keys[from - 1]) : std::nullopt;
        // With keys 3, 8, 12 and `from` 2, the search starts after key 8. The callback returns
        // true to be given the next match and false to stop.
        store->FindKeys(condition, after, [&](engine::Key match) {
            std::size_t low = 0;
            std::size_t high = keys.size();
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                if (keys[middle] < match)
                    low = middle + 1;
                else
                    high = middle;
            }
            // The table may hold matches outside this source, left out by its WHERE or added since
            // opening; these are passed over.
            if (low == keys.size() || keys[low] != match)
                return true;
            first = static_cast<qint32>(low);
            return false;
        });
        return first;
    }
    // Once a new key has broken the order, the first match by ID need not be the first in the
    // list, so the matches are gathered and then the list is walked in its own order.
    std::unordered_set<qint64> matches;
    store->FindKeys(condition, std::nullopt, [&](engine::Key match) {
        matches.insert(match);
        return true;
    });
    for (std::size_t i = from; i < keys.size(); ++i) {
        if (matches.contains(keys[i]))
            return static_cast<qint32>(i);
    }
    return first;
}

// Compares the keys held with the table as it is now. Called inside a write, as DeleteAllKeeping
// does, the answer still holds when the records are removed.
bool Recordset::Impl::HoldsWholeTable()
{
    if (keys.IsRun()) {
        // A table whose count fills the range between its ends holds every key in it.
        const Store::KeySpan table = store->Span();
        return keys.empty() ? table.count == 0
                            : table.count == static_cast<qint64>(keys.size()) && table.first == keys[0]
                                  && table.last == keys.back();
    }
    // Compared place by place, so the same keys in another order count as different;
    // DeleteAllKeeping asks only while its keys ascend.
    const std::vector<engine::Key> table = store->Keys(nullptr);
    if (table.size() != keys.size())
        return false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] != keys[i])
            return false;
    }
    return true;
}

void Recordset::Impl::Keep(KeptRecords& kept)
{
    // Read inside the delete's own write, so that what is kept is what goes; a batch at a time,
    // so that a million thumbnails never sit in memory together.
    constexpr std::size_t Batch = 500;
    std::vector<engine::Key> part;
    for (std::size_t first = 0; first < keys.size(); first += Batch) {
        part.clear();
        // The last batch is cut at the end of the list: 1200 keys are read as 500, 500 and 200.
        for (std::size_t i = first; i < std::min(keys.size(), first + Batch); ++i)
            part.push_back(keys[i]);
        kept.d->file.Add(store->ReadRecords(part));
    }
}

// Static, as it must be callable when there is no Impl. It returns a non-const reference even to
// const methods, which lets FieldValue fill the row cache.
Recordset::Impl& Recordset::Impl::Live(const std::unique_ptr<Impl>& d)
{
    if (!d)
        Raise(ObjectClosed, QCoreApplication::translate("Engine", "The record source has been closed."));
    return *d;
}


Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

namespace {

[[noreturn]] void NoCurrent()
{
    Raise(NoCurrentRecord, QCoreApplication::translate("Engine", "There is no current record."));
}

} // namespace

void Recordset::MoveFirst()
{
    Impl& r = Impl::Live(d);
    if (r.Count() == 0)
        NoCurrent();
    r.MoveTo(Impl::At::Record, 0);
}

void Recordset::MoveLast()
{
    Impl& r = Impl::Live(d);
    if (r.Count() == 0)
        NoCurrent();
    r.MoveTo(Impl::At::Record, r.Count() - 1);
}

void Recordset::MoveNext()
{
    Impl& r = Impl::Live(d);
    const qint32 count = r.Count();
    switch (r.at) {
    case Impl::At::BeforeFirst:
        if (count == 0)
            NoCurrent();
        r.MoveTo(Impl::At::Record, 0);
        break;
    case Impl::At::Record:
        // From the last record this goes to AfterLast with the index equal to the count; one more
        // MoveNext raises NoCurrentRecord.
        r.MoveTo(r.index + 1 < count ? Impl::At::Record : Impl::At::AfterLast, r.index + 1);
        break;
    case Impl::At::Deleted:  // the record that followed the deleted one took its place
        r.MoveTo(r.index < count ? Impl::At::Record : Impl::At::AfterLast, r.index);
        break;
    case Impl::At::AfterLast:
        NoCurrent();
    }
}

void Recordset::MovePrevious()
{
    Impl& r = Impl::Live(d);
    const qint32 count = r.Count();
    switch (r.at) {
    case Impl::At::AfterLast:
        if (count == 0)
            NoCurrent();
        r.MoveTo(Impl::At::Record, count - 1);
        break;
    case Impl::At::Record:
    case Impl::At::Deleted:
        // After a delete the index names the record that followed, so the previous one is still at
        // index - 1: with record 3 deleted, this goes to 2.
        r.MoveTo(r.index > 0 ? Impl::At::Record : Impl::At::BeforeFirst, r.index - 1);
        break;
    case Impl::At::BeforeFirst:
        NoCurrent();
    }
}

bool Recordset::BOF() const
{
    const Impl& r = Impl::Live(d);
    return r.at == Impl::At::BeforeFirst || r.Count() == 0;
}

bool Recordset::AtEOF() const
{
    const Impl& r = Impl::Live(d);
    return r.at == Impl::At::AfterLast || r.Count() == 0;
}

// Counts what was read at opening, adjusted by the adds and deletes made through this source;
// changes by other programs do not show.
qint32 Recordset::RecordCount() const
{
    return Impl::Live(d).Count();
}

qint32 Recordset::AbsolutePosition() const
{
    const Impl& r = Impl::Live(d);
    // Gives -1 before the first record, after the last and on a deleted one, since the index then
    // names no current record.
    return r.at == Impl::At::Record ? r.index : -1;
}

void Recordset::SetAbsolutePosition(qint32 position)
{
    Impl& r = Impl::Live(d);
    if (r.distinct || position < 0 || position >= r.Count())
        NoCurrent();
    r.MoveTo(Impl::At::Record, position);
}

// Leaves the cursor and any pending edit alone and does not ask the store, so the key may belong
// to a record another program has since removed.
std::optional<qint64> Recordset::KeyAt(qint32 position) const
{
    const Impl& r = Impl::Live(d);
    if (r.distinct || position < 0 || position >= r.Count())
        return std::nullopt;
    return r.keys[static_cast<std::size_t>(position)];
}

qint64 Recordset::Key() const
{
    const Impl& r = Impl::Live(d);
    if (r.distinct)
        Raise(OperationNotSupported, QCoreApplication::translate("Engine", "A record source of distinct values has no record keys."));
    r.RequireCurrent();
    return r.keys[static_cast<std::size_t>(r.index)];
}

// Goes to the record with this key or, failing that, to the nearest higher key. With keys 3, 8 and
// 12, asking for 5 lands on 8, while 13 returns false and leaves the cursor and any pending edit
// untouched. True therefore does not promise an exact match.
bool Recordset::MoveToKey(qint64 key)
{
    Impl& r = Impl::Live(d);
    if (r.distinct)
        Raise(OperationNotSupported, QCoreApplication::translate("Engine", "A record source of distinct values has no record keys."));
    const std::size_t count = r.keys.size();
    std::optional<std::size_t> found;
    if (r.keysAscending) {
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (r.keys[middle] < key)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < count)
            found = low;
    } else {
        // Added keys out of order: the lowest key at or after `key` is the nearest after it.
        for (std::size_t i = 0; i < count; ++i)
            if (r.keys[i] >= key && (!found || r.keys[i] < r.keys[*found]))
                found = i;
    }
    if (!found)
        return false;
    r.MoveTo(Impl::At::Record, static_cast<qint32>(*found));
    return true;
}

const QString& Recordset::Name() const
{
    return Impl::Live(d).name;
}

Field Recordset::Fields(const QString& column)
{
    // The result is not used: the call makes a wrong name fail here and not at the first read or
    // write through the Field.
    Impl::Live(d).Selected(column);
    return Field(*this, column);
}

QVariant Recordset::FieldValue(const QString& column) const
{
    Impl& r = Impl::Live(d);
    return r.CurrentValue(r.Selected(column));
}

QStringList Recordset::ColumnNames() const
{
    QStringList names;
    for (const ColumnDef* column : Impl::Live(d).columns)
        names << QLatin1StringView(column->name);
    return names;
}

// Needs no current record and does not move the cursor: after Update the new key stands at the end
// of the list, and the position is what it was before.
void Recordset::AddNew()
{
    Impl& r = Impl::Live(d);
    r.RequireWritable();
    r.DropPending();
    r.pending = Impl::Pending::AddNew;
}

void Recordset::Edit()
{
    Impl& r = Impl::Live(d);
    r.RequireWritable();
    // Comes before the checks that follow, so an earlier unsaved change is dropped even when this
    // Edit then fails.
    r.DropPending();
    r.RequireCurrent();
    r.Stored(ImageNameColumn);  // the record must still exist; this also loads it
    r.pending = Impl::Pending::Edit;
}

void Recordset::SetFieldValue(const QString& name, const QVariant& value)
{
    Impl& r = Impl::Live(d);
    const ColumnDef& column = r.Selected(name);
    if (r.pending == Impl::Pending::None)
        Raise(UpdateWithoutEdit, QCoreApplication::translate("Engine", "A field can only be changed after AddNew or Edit."));
    // A null value is stored as an invalid QVariant inside a filled slot, which differs from an
    // empty slot, a field never set. If Storable raises, the slot keeps what it had.
    r.buffer[static_cast<std::size_t>(ColumnIndex(column))] = Storable(column, value);
}

void Recordset::Update()
{
    Impl& r = Impl::Live(d);
    if (r.pending == Impl::Pending::None)
        Raise(UpdateWithoutEdit, QCoreApplication::translate("Engine", "There is no new or changed record to save; use AddNew or Edit first."));
    const auto& name = r.buffer[static_cast<std::size_t>(ColumnIndex(ImageNameColumn))];
    // A new record must have been given a name, while an edited one may leave the field unset and
    // is refused only if the name was set to null.
    if ((r.pending == Impl::Pending::AddNew && !(name && name->isValid())) || (name && !name->isValid()))
        Raise(FieldRequired, QCoreApplication::translate("Engine", "The field ImageName cannot be empty; every record needs an image name."));
    WriteScope scope(*r.store);
    const bool adding = r.pending == Impl::Pending::AddNew;
    const qint64 key = adding ? r.store->Insert(r.buffer) : r.keys[static_cast<std::size_t>(r.index)];
    if (!adding)
        r.store->Rewrite(key, r.buffer);
    scope.Release();
    // Only now that the write is in: on failure the buffer stays pending for CancelUpdate.
    if (adding) {
        // Stays false once lost. Keys 3 and 8 followed by a new 5 break the order, and Find and
        // MoveToKey then stop using binary search.
        r.keysAscending = r.keysAscending && (r.keys.empty() || key > r.keys.back());
        r.keys.push_back(key);
    }
    // The cached row may be the one just rewritten, so the next read must fetch it again.
    r.cachedKey.reset();
    r.DropPending();
}

void Recordset::CancelUpdate()
{
    Impl& r = Impl::Live(d);
    if (r.pending == Impl::Pending::None)
        Raise(UpdateWithoutEdit, QCoreApplication::translate("Engine", "There is no new or changed record to cancel."));
    r.DropPending();
}

bool Recordset::EditPending() const
{
    return Impl::Live(d).pending != Impl::Pending::None;
}

void Recordset::Delete()
{
    DeleteKeeping(nullptr);
}

void Recordset::Delete(KeptRecords& kept)
{
    DeleteKeeping(&kept);
}

void Recordset::DeleteAll()
{
    DeleteAllKeeping(nullptr);
}

void Recordset::DeleteAll(KeptRecords& kept)
{
    DeleteAllKeeping(&kept);
}

void Recordset::DeleteKeeping(KeptRecords* kept)
{
    Impl& r = Impl::Live(d);
    r.RequireWritable();
    r.DropPending();
    r.RequireCurrent();
    const qint64 key = r.keys[static_cast<std::size_t>(r.index)];
    WriteScope scope(*r.store);
    // Copied aside before Remove, since the record cannot be read from the store afterwards.
    if (kept)
        kept->d->file.Add(r.store->ReadRecords(std::span(&key, 1)));
    r.store->Remove(key);
    scope.Release();
    r.keys.erase(static_cast<std::size_t>(r.index));
    r.cachedKey.reset();
    // The index is left as it is, now naming the next record, but At::Deleted makes reads raise
    // RecordDeleted until a move is made.
    r.at = Impl::At::Deleted;
}

void Recordset::DeleteAllKeeping(KeptRecords* kept)
{
    Impl& r = Impl::Live(d);
    r.RequireWritable();
    r.DropPending();
    // The write transaction holds off other writers, so the table's keys read here are the
    // ones the set delete removes; a record another program added since opening keeps it
    // from being the whole table.
    const bool bySet = r.store->InTransaction() && r.keysAscending;
    // bySet is worked out before this scope opens, so it reflects a transaction the caller already
    // holds and not this scope's own write.
    WriteScope scope(*r.store);
    if (kept)
        r.Keep(*kept);
    if (bySet && r.HoldsWholeTable()) {
        r.store->RemoveAll();
    } else {
        // Removing key by key touches just the records of this source, and leaves those outside
        // its WHERE or added by others.
        for (std::size_t i = 0; i < r.keys.size(); ++i)
            r.store->Remove(r.keys[i]);
    }
    scope.Release();
    r.keys.clear();
    r.cachedKey.reset();
    r.at = Impl::At::Deleted;
    // With no keys left, index 0 sends MoveNext to AfterLast and MovePrevious to BeforeFirst.
    r.index = 0;
}

void Recordset::FindFirst(const QString& criteria)
{
    Impl& r = Impl::Live(d);
    if (r.distinct)
        Raise(OperationNotSupported, QCoreApplication::translate("Engine", "Searching is not available on a record source of distinct values."));
    // Parsed before any state changes, so a mistake in the criteria leaves NoMatch and the
    // position as they were.
    const auto condition = ParseCriteria(criteria);
    const std::optional<qint32> found = r.Find(*condition, 0);
    r.noMatch = !found;
    // Without a match the position stays where it was.
    if (found)
        r.MoveTo(Impl::At::Record, *found);
}

void Recordset::FindNext(const QString& criteria)
{
    Impl& r = Impl::Live(d);
    if (r.distinct)
        Raise(OperationNotSupported, QCoreApplication::translate("Engine", "Searching is not available on a record source of distinct values."));
    const auto condition = ParseCriteria(criteria);
    // After a delete the record that followed the deleted one stands in its place.
    std::size_t from = 0;
    // Starts one past the current record, so that repeated calls do not find the same one again.
    // Before the first record `from` stays 0, and after the last it equals the size, which finds
    // nothing.
    if (r.at == Impl::At::Record)
        from = static_cast<std::size_t>(r.index) + 1;
    else if (r.at == Impl::At::Deleted)
        from = static_cast<std::size_t>(r.index);
    else if (r.at == Impl::At::AfterLast)
        from = r.keys.size();
    const std::optional<qint32> found = r.Find(*condition, from);
    r.noMatch = !found;
    if (found)
        r.MoveTo(Impl::At::Record, *found);
}

bool Recordset::NoMatch() const
{
    return Impl::Live(d).noMatch;
}

void Recordset::Close()
{
    // Makes a second Close raise ObjectClosed, as other calls on a closed source do.
    Impl::Live(d);
    d.reset();
}

QVariant Field::Value() const
{
    // Looked up at each call, so a Field follows the cursor: after a move it reads the new current
    // record, not the one it was made on.
    return m_recordset.FieldValue(m_column);
}

void Field::SetValue(const QVariant& value)
{
    // Needs AddNew or Edit first, and reaches the store only at Update.
    m_recordset.SetFieldValue(m_column, value);
}

} // namespace lumidex
