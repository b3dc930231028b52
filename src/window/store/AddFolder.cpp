// File, Add Folder...: stores the thumbnail of every picture in a folder and its subfolders, at
// the size class in the size box, into the catalogue on show, with the companion's own walk of
// folders, its thumbnail workers and its batches (each batch all or nothing). The work runs on a
// thread of its own with a connection of its own while a progress dialog, which can cancel it,
// keeps the window from other commands but painted; afterwards the catalogue is opened again. A
// cancel or a failure keeps every batch already written and says so.
#include "frmDataBase.h"

#include "CatalogueRecords.h"
#include "PictureWalk.h"
#include "ThumbnailPipeline.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

namespace lumidex {

namespace {

// What the worker tells the window; the texts are written before `finished`, read after it.
struct FolderAddition {
    std::atomic<qint64> total{0};
    std::atomic<qint64> done{0};
    std::atomic<qint64> added{0};
    std::atomic<qint64> rewritten{0};
    std::atomic<qint64> skipped{0};
    std::atomic<bool> finished{false};
    QString failure;
};

void WriteBatch(Database& catalogue, std::vector<ThumbnailRecord>& batch, FolderAddition& state)
{
    if (batch.empty())
        return;
    qint64 added = 0;
    Transaction transaction(catalogue);
    for (const ThumbnailRecord& record : batch)
        added += StoreRecord(catalogue, record) == StoreResult::Added ? 1 : 0;
    transaction.Commit();
    state.added += added;
    state.rewritten += qint64(batch.size()) - added;
    batch.clear();
}

void AddPictures(std::stop_token stop, FolderAddition& state, const QString& locator, const QString& folder,
                 qint16 sizeClass)
{
    try {
        DBEngine engine;
        Database catalogue = engine.OpenDatabase(locator);
        const CollectedFiles collected = CollectFiles({folder});
        state.skipped = qint64(collected.unusable.size());
        state.total = qint64(collected.files.size());
        const int workers = std::clamp(QThread::idealThreadCount(), 1, 4);
        ThumbnailPipeline pipeline(collected.files, sizeClass, workers, 2 * workers + 2);
        std::vector<ThumbnailRecord> batch;
        while (!stop.stop_requested()) {
            std::optional<Thumbnailed> outcome = pipeline.Next();
            if (!outcome)
                break;
            ++state.done;
            if (!outcome->record) {
                ++state.skipped;
                continue;
            }
            batch.push_back(std::move(*outcome->record));
            if (batch.size() >= BatchSize)
                WriteBatch(catalogue, batch, state);
        }
        if (!stop.stop_requested())
            WriteBatch(catalogue, batch, state);
    } catch (const Error& error) {
        state.failure = error.Description();
    } catch (const std::exception& error) {
        state.failure = QString::fromLocal8Bit(error.what());
    }
    state.finished = true;
}

} // namespace

void frmDataBase::mnuFileAddFolder_Click()
{
    if (vDatabaseName.isEmpty()) {
        MsgBox(tr("Open a catalogue first: Add Folder stores into the catalogue on show."));
        return;
    }
    const QString sizeText = lstThumbnailStoreSize->currentText();
    const std::optional<qint16> sizeClass = SizeClassFromText(sizeText, QLocale());
    if (!sizeClass) {
        MsgBox(tr("The thumbnail size \"%1\" is not a whole number from -32768 to 32767.").arg(sizeText));
        return;
    }
    const std::optional<QString> folder = m_prompts.ShowFolder(this, m_lastAddedFolder);
    if (!folder)
        return;
    m_lastAddedFolder = *folder;

    FolderAddition state;
    bool cancelled = false;
    {
        QProgressDialog progress(tr("Adding the pictures of %1").arg(*folder), tr("Cancel"), 0, 0, this);
        progress.setObjectName(QStringLiteral("dlgAddFolder"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        std::jthread worker(AddPictures, std::ref(state), CatalogueLocator(), *folder, *sizeClass);
        while (!state.finished) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (progress.wasCanceled() && !cancelled) {
                cancelled = true;
                worker.request_stop();
            }
            progress.setMaximum(int(std::min<qint64>(state.total, INT_MAX)));
            progress.setValue(int(std::min<qint64>(state.done, progress.maximum())));
            QThread::msleep(10);
        }
    }
    const QString counted = tr("Added %1, rewritten %2, skipped %3 at size class %4.")
                                .arg(state.added.load())
                                .arg(state.rewritten.load())
                                .arg(state.skipped.load())
                                .arg(*sizeClass);
    bReopenDatabase = true;
    mnuFileOpen_Click();
    if (!state.failure.isEmpty())
        MsgBox(state.failure + QStringLiteral("\n\n") + counted
               + tr(" The pictures counted are stored, the rest are not."));
    else if (cancelled)
        MsgBox(tr("Add Folder was cancelled. ") + counted
               + tr(" The pictures counted are stored, the rest are not."));
    else
        MsgBox(counted, ProgramTitle, MessageIcon::Information);
}

} // namespace lumidex
