// The image-name and size lists and the filters they drive. Each list holds the distinct values of
// its column in the engine's order, after a leading "All" when there are two or more; pressing
// its button reopens the record source narrowed to the chosen value (or whole for "All") and
// shows its first record. A filter replaces the one in force before it.
#include "frmDataBase.h"

#include "browse/TextForms.h"

#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include <optional>

namespace lumidex {
namespace {

constexpr auto AllEntry = "All";

// The distinct values of `column` from the current record source, as list entries. Counts in
// 32 bits: catalogues hold far more than 32,767 distinct names.
QStringList DistinctEntries(Recordset& records, const QString& column)
{
    const qint32 count = records.RecordCount();
    QStringList entries;
    entries.reserve(count + 1);
    if (count > 1)
        entries.append(QString::fromLatin1(AllEntry));
    for (qint32 entry = 1; entry <= count; ++entry) {
        entries.append(StandardText(records.FieldValue(column)));
        records.MoveNext();
    }
    return entries;
}

// Refills `list` from a record source of distinct values; an empty source raises 3021 before the
// list is touched. The entries go in with one call: item by item, 100,000 names take seconds.
void FillList(QListWidget& list, QPushButton& button, Recordset& records, const QString& column)
{
    records.MoveFirst();
    const QStringList entries = DistinctEntries(records, column);
    list.clear();
    button.setEnabled(false);
    list.addItems(entries);
}

// The list as a refill leaves it: nothing selected or current (its scroll position stays), and
// its button off until an entry is clicked.
void ResetAsRefilled(QListWidget& list, QPushButton& button)
{
    list.selectionModel()->clear();
    button.setEnabled(false);
}

// Puts `value` among the values of `list` where the engine's order puts it, adding "All" when
// the list comes to hold two values. `before` orders two values; false when the list's values
// around that place are out of that order, so that only a refill can place it.
template <typename Before>
bool InsertInOrder(QListWidget& list, const QString& value, Before before)
{
    const int first = list.count() > 1 ? 1 : 0;
    int low = first;
    int high = list.count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (before(list.item(middle)->text(), value))
            low = middle + 1;
        else
            high = middle;
    }
    if (low > first && !before(list.item(low - 1)->text(), value))
        return false;
    if (low < list.count()) {
        const QString next = list.item(low)->text();
        if (next == value)
            return true;
        if (!before(value, next))
            return false;
    }
    list.insertItem(low, value);
    if (list.count() == 2)
        list.insertItem(0, QString::fromLatin1(AllEntry));
    return true;
}

// The engine orders names by their UTF-8 bytes.
bool NameBefore(const QString& left, const QString& right)
{
    return left.toUtf8() < right.toUtf8();
}

// Sizes in order by number; an entry that is not a plain whole number (a null or a text another
// program stored) sorts by rules the entry text no longer shows.
std::optional<int> PlainSize(const QString& entry)
{
    bool whole = false;
    const int size = entry.toInt(&whole);
    if (!whole || QString::number(size) != entry)
        return std::nullopt;
    return size;
}

bool AllPlainSizes(const QListWidget& list)
{
    for (int row = list.count() > 1 ? 1 : 0; row < list.count(); ++row)
        if (!PlainSize(list.item(row)->text()))
            return false;
    return true;
}

// The selected entry's text; nullopt when none is selected.
std::optional<QString> SelectedText(const QListWidget& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->text();
}

// A text value written into a query: double-quoted, every double quote inside doubled.
QString QuotedText(QString text)
{
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

// When an opening fails (its message already shown), a loader or a filter stops there: going on
// would fill a list from, or show, whichever record source happened to be current before. A
// loader leaves the record source of distinct values open: its caller opens the one it shows.
void frmDataBase::LoadImageNames()
{
    if (bDatabaseOpen())
        CloseDatabase();
    OpenImagesRecordset(QStringLiteral("Select DISTINCT tblImages.ImageName FROM tblImages"));
    if (m_openFailed)
        return;
    FillList(*lstImageName, *cmdSelectImage, *rsImages, QStringLiteral("ImageName"));
    CloseDatabase();
}

void frmDataBase::LoadThumbnailSizes()
{
    if (bDatabaseOpen())
        CloseDatabase();
    OpenImagesRecordset(QStringLiteral("Select DISTINCT tblImages.ThumbnailSize FROM tblImages"));
    if (m_openFailed)
        return;
    FillList(*lstThumbnailSize, *cmdSizeFilter, *rsImages, QStringLiteral("ThumbnailSize"));
    CloseDatabase();
}

bool frmDataBase::InsertStoredValues(const QString& imageName, qint16 thumbnailSize)
{
    // A name that does not survive UTF-8 is stored as something else than its text.
    if (!m_listsCurrent || !AllPlainSizes(*lstThumbnailSize) || QString::fromUtf8(imageName.toUtf8()) != imageName)
        return false;
    const auto sizeBefore = [](const QString& left, const QString& right) {
        return PlainSize(left).value_or(0) < PlainSize(right).value_or(0);
    };
    if (!InsertInOrder(*lstThumbnailSize, QString::number(thumbnailSize), sizeBefore))
        return false;
    ResetAsRefilled(*lstThumbnailSize, *cmdSizeFilter);
    if (!InsertInOrder(*lstImageName, imageName, NameBefore))
        return false;
    ResetAsRefilled(*lstImageName, *cmdSelectImage);
    return true;
}

void frmDataBase::ClearSelectionLists()
{
    m_listsCurrent = false;
    lstImageName->clear();
    lstThumbnailSize->clear();
    cmdSelectImage->setEnabled(false);
    cmdSizeFilter->setEnabled(false);
}

void frmDataBase::lstImageName_Click()
{
    if (!cmdSelectImage->isEnabled())
        cmdSelectImage->setEnabled(true);
}

void frmDataBase::lstThumbnailSize_Click()
{
    if (!cmdSizeFilter->isEnabled())
        cmdSizeFilter->setEnabled(true);
}

void frmDataBase::cmdSelectImage_Click()
{
    if (bDatabaseOpen())
        CloseDatabase();
    const QString name = SelectedText(*lstImageName).value_or(QString());
    if (name == QLatin1String(AllEntry))
        OpenImagesRecordset(QString::fromLatin1(QueryAllImages));
    else
        OpenImagesRecordset(QStringLiteral("Select * from tblImages WHERE [ImageName]=") + QuotedText(name));
    if (m_openFailed)
        return;
    cmdMoveFirst_Click();
    ShowDatabaseInfo();
}

void frmDataBase::cmdSizeFilter_Click()
{
    if (bDatabaseOpen())
        CloseDatabase();
    const std::optional<QString> entry = SelectedText(*lstThumbnailSize);
    if (entry && *entry == QLatin1String(AllEntry)) {
        OpenImagesRecordset(QString::fromLatin1(QueryAllImages));
    } else {
        // The size enters the query only as a number read from the entry, never as its text.
        bool whole = false;
        const qlonglong size = entry.value_or(QString()).toLongLong(&whole);
        if (!whole) {
            MsgBox(entry ? tr("The thumbnail size \"%1\" is not a whole number, so no records can be selected "
                              "by it. The records on show are unchanged.")
                               .arg(*entry)
                         : tr("Choose a thumbnail size in the list first."));
            return;
        }
        OpenImagesRecordset(QStringLiteral("Select * from tblImages WHERE [ThumbnailSize]=") + QString::number(size));
    }
    if (m_openFailed)
        return;
    cmdMoveFirst_Click();
    ShowDatabaseInfo();
}

} // namespace lumidex
