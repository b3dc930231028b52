// The image-name and size lists and the filters they drive. Each list shows the distinct values of
// its column in the engine's order, after a leading "All" when there are two or more; pressing
// its button reopens the record source narrowed to the chosen value (or whole for "All") and
// shows its first record. A filter replaces the one in force before it.
#include "frmDataBase.h"

#include "RecordSource.h"
#include "browse/SelectionListModel.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QStringList>

#include <optional>

namespace lumidex {
namespace {

constexpr auto AllEntry = QT_TRANSLATE_NOOP("lumidex::frmDataBase", "All");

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

} // namespace

// An empty catalogue is found before the list is touched. The list keeps the connection for the
// pages it reads as it is scrolled.
ListOutcome frmDataBase::LoadSelectionList(QListView& list, QPushButton& button, const QString& column,
                                           const std::shared_ptr<Database>& catalogue)
{
    DistinctPage first;
    try {
        first = catalogue->ReadDistinctPage(column, std::nullopt, SelectionListModel::PageSize);
    } catch (const Error& error) {
        return ListOutcome::Refused(error);
    }
    if (first.values.empty())
        return ListOutcome::Empty();
    button.setEnabled(false);
    m_listsCatalogue = catalogue;
    Model(list).Load(first, [catalogue, column](const std::optional<QVariant>& after, int limit) {
        return catalogue->ReadDistinctPage(column, after, limit);
    });
    return ListOutcome::Filled();
}

ListOutcome frmDataBase::LoadImageNames(const std::shared_ptr<Database>& catalogue)
{
    return LoadSelectionList(*lstImageName, *cmdSelectImage, QStringLiteral("ImageName"), catalogue);
}

ListOutcome frmDataBase::LoadThumbnailSizes(const std::shared_ptr<Database>& catalogue)
{
    return LoadSelectionList(*lstThumbnailSize, *cmdSizeFilter, QStringLiteral("ThumbnailSize"), catalogue);
}

ListOutcome frmDataBase::LoadSelectionLists(const std::shared_ptr<Database>& catalogue)
{
    const ListOutcome sizes = LoadThumbnailSizes(catalogue);
    if (sizes.kind != ListOutcome::Kind::Filled)
        return sizes;
    return LoadImageNames(catalogue);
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
    const Refusal refusal =
        OpenImagesRecordset(RecordSourceQuery(name == tr(AllEntry) ? std::nullopt : std::optional(name), std::nullopt));
    if (refusal) {
        MsgBox(refusal->Description());
        return;
    }
    cmdMoveFirst_Click();
    ShowDatabaseInfo();
}

void frmDataBase::cmdSizeFilter_Click()
{
    if (bDatabaseOpen())
        CloseDatabase();
    const std::optional<QString> entry = SelectedText(*lstThumbnailSize);
    std::optional<qint64> size;
    if (!entry || *entry != tr(AllEntry)) {
        // The size enters the query only as a number read from the entry, never as its text.
        bool whole = false;
        size = entry.value_or(QString()).toLongLong(&whole);
        if (!whole) {
            MsgBox(entry ? tr("The thumbnail size \"%1\" is not a whole number, so no records can be selected "
                              "by it. The records on show are unchanged.")
                               .arg(*entry)
                         : tr("Choose a thumbnail size in the list first."));
            return;
        }
    }
    if (const Refusal refusal = OpenImagesRecordset(RecordSourceQuery(std::nullopt, size))) {
        MsgBox(refusal->Description());
        return;
    }
    cmdMoveFirst_Click();
    ShowDatabaseInfo();
}

} // namespace lumidex
