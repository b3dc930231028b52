// The image-name and size lists and the filters they drive. Each list shows the distinct values of
// its column in the engine's order, after a leading "All" when there are two or more; pressing
// its button reopens the record source narrowed to the chosen value (or whole for "All") and
// shows its first record. A filter replaces the one in force before it.
#include "frmDataBase.h"

#include "EngineError.h"
#include "browse/SelectionListModel.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QStringList>

#include <optional>

namespace lumidex {
namespace {

constexpr auto AllEntry = "All";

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

bool AllPlainSizes(SelectionListModel& list)
{
    const QStringList entries = list.AllEntries();
    for (qsizetype row = list.FirstValueRow(); row < entries.size(); ++row)
        if (!PlainSize(entries[row]))
            return false;
    return list.AllRead();
}

// The selected entry's text; nullopt when none is selected.
std::optional<QString> SelectedText(const QListView& list)
{
    const QModelIndexList selected = list.selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first().data().toString();
}

// The list as a refill leaves it: nothing selected or current (its scroll position stays), and
// its button off until an entry is clicked.
void ResetAsRefilled(QListView& list, QPushButton& button)
{
    list.selectionModel()->clear();
    button.setEnabled(false);
}

// A text value written into a query: double-quoted, every double quote inside doubled.
QString QuotedText(QString text)
{
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

// When an opening fails (its message already shown), a loader stops there and the list stays
// empty. An empty catalogue raises 3021 before the list is touched. The list keeps a connection
// of its own for the pages it reads as it is scrolled.
void frmDataBase::LoadSelectionList(QListView& list, QPushButton& button, const QString& column)
{
    std::shared_ptr<Database> catalogue;
    DistinctPage first;
    try {
        catalogue = std::make_shared<Database>(Engine().OpenDatabase(CatalogueLocator()));
        first = catalogue->ReadDistinctPage(column, std::nullopt, SelectionListModel::PageSize);
        m_openFailed = false;
    } catch (const Error& error) {
        m_openFailed = true;
        MsgBox(error.Description());
        return;
    }
    if (first.values.empty())
        throw EngineError(EngineErrorNumber::NoCurrentRecord, QStringLiteral("There is no current record."));
    button.setEnabled(false);
    Model(list).Load(first, [catalogue, column](const std::optional<QVariant>& after, int limit) {
        return catalogue->ReadDistinctPage(column, after, limit);
    });
}

SelectionListModel& frmDataBase::Model(QListView& list)
{
    return *static_cast<SelectionListModel*>(list.model());
}

void frmDataBase::LoadImageNames()
{
    LoadSelectionList(*lstImageName, *cmdSelectImage, QStringLiteral("ImageName"));
}

void frmDataBase::LoadThumbnailSizes()
{
    LoadSelectionList(*lstThumbnailSize, *cmdSizeFilter, QStringLiteral("ThumbnailSize"));
}

bool frmDataBase::InsertStoredValues(const QString& imageName, qint16 thumbnailSize)
{
    // A name that does not survive UTF-8 is stored as something else than its text.
    if (!m_listsCurrent || !AllPlainSizes(Model(*lstThumbnailSize)) || QString::fromUtf8(imageName.toUtf8()) != imageName)
        return false;
    const auto sizeBefore = [](const QString& left, const QString& right) {
        return PlainSize(left).value_or(0) < PlainSize(right).value_or(0);
    };
    if (!Model(*lstThumbnailSize).Insert(QString::number(thumbnailSize), sizeBefore))
        return false;
    ResetAsRefilled(*lstThumbnailSize, *cmdSizeFilter);
    if (!Model(*lstImageName).Insert(imageName, NameBefore))
        return false;
    ResetAsRefilled(*lstImageName, *cmdSelectImage);
    return true;
}

void frmDataBase::ClearSelectionLists()
{
    m_listsCurrent = false;
    Model(*lstImageName).Clear();
    Model(*lstThumbnailSize).Clear();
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
