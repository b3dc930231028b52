// frmDataBase: the program's one window. It owns the controls, the connection state and every
// command. The class is declared here; its layout and the plumbing every command uses are in
// frmDataBase.cpp, its events in Events.cpp, and its commands in a folder each: open/, browse/,
// store/ and maintenance/. Tests and the scenario driver see only the public part below and reach
// the controls by their object names.
#pragma once

#include "CommonDialog.h"
#include "DBEngine.h"
#include "ImageBox.h"
#include "PictureSource.h"
#include "Prompts.h"
#include "WaitCursor.h"
#include "open/OpenOutcome.h"
#include "open/RecentCatalogues.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QPlainTextEdit;

namespace lumidex {

class GridWindow;
class LiveChanges;
class SelectionListModel;

inline constexpr auto ProgramTitle = QT_TRANSLATE_NOOP("lumidex::frmDataBase", "Korvane Thumbnail Database Viewer");
inline constexpr auto WindowCaption = QT_TRANSLATE_NOOP("lumidex::frmDataBase", "Korvane Lumidex Thumbnail Viewer");
inline constexpr auto CatalogueFilter = QT_TRANSLATE_NOOP("lumidex::frmDataBase", "Korvane Image Database (*.MDB)|*.Mdb");

class frmDataBase : public QMainWindow {
    Q_OBJECT
public:
    explicit frmDataBase(Prompts& prompts, QWidget* parent = nullptr);
    ~frmDataBase() override;

    // Read-only view of the connection state, for the scenario driver and tests.
    qint32 CurrentRecord() const { return lCurrentRecord; }
    qint32 TotalRecords() const { return lTotalRecords; }
    const QString& DatabaseName() const { return vDatabaseName; }
    bool ReopenDatabase() const { return bReopenDatabase; }
    qint16 ImageHeight() const { return iImageHeight; }
    qint16 ImageWidth() const { return iImageWidth; }
    bool Unloaded() const { return m_unloaded; }

    // Opens the catalogue named on the command line, as File, Open opens the dialog's answer.
    // `argument` holds the name's bytes as the system passed them.
    void OpenCatalogueAtStart(const QByteArray& argument);
    // Keeps the recent catalogues and the reopening switch in `settings` from now on.
    void RememberIn(std::unique_ptr<QSettings> settings);
    // At start without a catalogue named: the last one again, when the setting says so.
    void ReopenLastCatalogue();

    // The thumbnail grid window, once View, Thumbnail Grid has made it; null before.
    GridWindow* ThumbnailGrid() const { return m_grid; }

signals:
    // Emitted where the record source is replaced (OpenImagesRecordset, and Store, which shows
    // the whole table through the connection it wrote on): the records on show may all have
    // changed.
    void recordSourceReplaced();
    // Emitted when the panel has shown the current record (or blanked it).
    void recordShown();
    // Another program committed to the catalogue on show; the selection lists already show it,
    // the record source waits for File, Refresh.
    void ChangedElsewhere();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // --- frmDataBase.cpp: layout, message boxes and what every command uses ---
    void LayOut();
    void CreateControls();
    void CreateMenu();
    void DescribeControls();
    void DescribePicture();
    void ShowFailure(const QString& description);
    void MsgBox(const QString& text, const QString& caption = tr(ProgramTitle), MessageIcon icon = MessageIcon::None);
    void EnableAllCommandButtons();
    // Lets the window repaint while holding off the person's input.
    void YieldToWindowSystem();
    // While a statement waits on a server: the hourglass, and the window repainted with the
    // person's input held off; the selection lists read no page meanwhile, for that would need
    // the connection that is waiting.
    void WhileServerWaits(bool waiting);
    static SelectionListModel& Model(QListView& list);

    // --- Events.cpp: every event through the handler wrapper ---
    void WireEvents();
    // Runs one event handler to its end; whatever failure reaches it is shown in a message box
    // with the program's title and the window is left where every enabled command works.
    template <typename Handler> void Guarded(Handler&& handler);
    // The same for handlers wired in other files.
    void GuardedCall(const std::function<void()>& handler);

    // --- open/: Open, leaving, About, and the states a failure falls back to ---
    void mnuFileOpen_Click();
    // The Open command after the dialog: opens `locator`, or goes back to the catalogue open
    // before, or to the start.
    void OpenNamedCatalogue(const QString& locator);
    void OpenCommandLineCatalogue(const QByteArray& argument);
    void mnuFileOpenServer_Click();
    // What every opening opens: vDatabaseName, or the address it shows with its password.
    QString CatalogueLocator() const;
    // The database size message of the catalogue on show, from its open connection when it is
    // on a server, so that showing a record costs no new connection.
    QString DatabaseSizeText();
    // Steps 4 to 11 of the Open command on vDatabaseName. Shows nothing: a refusal carries the
    // one message its caller shows, or not. A reopening after a command (`awaitServer`) waits a
    // while for a server that refuses at once.
    OpenOutcome OpenCatalogue(bool awaitServer = false);
    // The lists' connection, the table's records read through it once (open/ServerReturn.cpp).
    std::shared_ptr<Database> OpenTrialListsConnection(bool awaitServer);
    OpenOutcome RunOpenSteps(const std::shared_ptr<Database>& lists);
    OpenOutcome TryOpenSteps(const std::shared_ptr<Database>& lists);
    void ShowEmptyCatalogue();
    // The window as it starts: no catalogue, only the menu and Exit usable.
    void ResetToStart();
    // After a failure that reached the handler wrapper: reopens the named catalogue when its
    // record source may be unusable, or goes back to the start when that fails too.
    void RecoverAfterFailure(bool recordSourceSuspect);
    void cmdExit_Click();
    void mnuFileExie_Click();
    void Form_Unload();
    void mnuAbout_Click();

    // --- open/Connection.cpp: connections and record sources ---
    DBEngine& Engine();
    // The record source of `query`, on its first record, or the empty one (shown as 0/0): no
    // refusal. Otherwise the failure, not shown, and the record source before stays.
    Refusal OpenImagesRecordset(const QString& query);
    // A connection to the catalogue on show for the two selection lists to share.
    std::shared_ptr<Database> OpenListsConnection();
    void CloseDatabase();
    bool bDatabaseOpen() const;

    // --- browse/: status panel, navigation, selection lists and filters ---
    void ShowDatabaseInfo();
    void ClearDatabaseInfo();
    void cmdMoveFirst_Click();
    void cmdMovePrevious_Click();
    void cmdMoveNext_Click();
    void cmdMoveLast_Click();
    // Runs `move` on the record source and shows the record it reaches. When that record cannot
    // be read (another program holds the catalogue, say), the record source, the counter and the
    // buttons go back to the record still shown, and the failure goes on to be reported.
    void MoveAndShow(const std::function<void()>& move);
    // Fills one list through `catalogue`, which it keeps for the pages it reads as it is
    // scrolled: Filled, Empty (a catalogue without records, the list untouched) or Refused.
    ListOutcome LoadSelectionList(QListView& list, QPushButton& button, const QString& column,
                                  const std::shared_ptr<Database>& catalogue);
    ListOutcome LoadImageNames(const std::shared_ptr<Database>& catalogue);
    ListOutcome LoadThumbnailSizes(const std::shared_ptr<Database>& catalogue);
    // Both lists, sizes first, through one connection; stops at the first that is not filled.
    ListOutcome LoadSelectionLists(const std::shared_ptr<Database>& catalogue);
    void ClearSelectionLists();
    // Adds the values of a record just stored to both lists where a refill would put them; false
    // when only a refill can show them as they are (the lists not filled from the table as it is).
    bool InsertStoredValues(const QString& imageName, qint16 thumbnailSize);
    void lstImageName_Click();
    void lstThumbnailSize_Click();
    void cmdSelectImage_Click();
    void cmdSizeFilter_Click();

    // --- browse/LiveRefresh.cpp: other programs' changes and File, Refresh ---
    void WatchForChanges();
    void CatalogueChangedElsewhere();
    // Reads both lists again in place, through a new connection when `reconnect` (else through
    // the one each reads its pages by); false, silently, when one could not be read.
    bool RefreshSelectionLists(bool reconnect);
    // The grid's line of what others added to and deleted from the record source on show.
    void ShowChangesElsewhereInGrid();
    void mnuFileRefresh_Click();

    // --- store/: choosing a picture, finding and storing its thumbnail ---
    bool FindImage(const QString& imageName, qint16 thumbnailSize);
    // After Store wrote a record through rsImages: the window on it, the last record.
    void ShowStoredRecord();
    void cmdSeletImage_Click();
    void cmdStore_Click();
    void RefillSelectionLists();
    void ShowWholeTableAfterFailedStore();

    // --- grid/: the thumbnail grid window ---
    void mnuViewGrid_Click();
    // The grid shows the record source now in force, from its start.
    void ShowRecordSourceInGrid();
    // The form follows the tile of 0-based `row` that the person chose, as the navigation
    // buttons would move to it.
    void ShowRecordChosenInGrid(int row);
    void OpenPictureOfGridTile(int row);

    // --- edit/: the Edit menu, the keys beside the form, focus kept off the deletes ---
    void CreateEditMenu();
    // Whether a click on `button` is the second of a double click on Delete All, and ignored.
    bool SecondClickIgnored(const QPushButton* button) const;
    // After `button`'s command: keeps the focus off the delete buttons.
    void AfterButtonCommand(const QPushButton* button, const QWidget* focusedBefore);
    void FocusAfterDelete();
    // After a delete command: what it removed, for Undo Delete.
    void KeepForUndo(KeptRecords kept);
    void ForgetUndo();
    // Undo Delete belongs to the catalogue it deleted from.
    void ForgetUndoOfAnotherCatalogue();
    void mnuEditUndo_Click();
    void mnuEditFind_Click();
    void mnuEditFindNext_Click();
    void FindNextName();
    // Shows the record rsImages stands on after a search, with the buttons for its position.
    void ShowPositionReached();

    // --- open/: New Catalogue, Recent Catalogues ---
    void CreateFileExtras(QMenu* mnuFile);
    // After a menu command: what it changed of the catalogue on show, for undo, the double-click
    // guard and the recent list.
    void AfterMenuCommand();
    void ShowRecentEntries();
    void NoteCatalogueOnShow();
    void OpenRecent(const QString& shown);
    void mnuFileNew_Click();
    void mnuFileAddFolder_Click();

    // --- layout/: a form that fits any screen, long names ---
    void FitToScreen();
    void ShowLongNames();

    // --- maintenance/: delete and compact ---
    void cmdDelete_Click();
    void cmdDeleteAll_Click();
    void cmdCompactDatabase_Click();
    bool CompactDatabase();

    Prompts& m_prompts;
    CommonDialog cdlOpenFile;

    // Controls, owned by their Qt parents.
    ImageBox* ImageBox1 = nullptr;
    QGroupBox* fraStoreToDatabase = nullptr;
    QComboBox* lstThumbnailStoreSize = nullptr;
    QPushButton* cmdSeletImage = nullptr;
    QPushButton* cmdStore = nullptr;
    QGroupBox* fraSelection = nullptr;
    QPushButton* cmdDeleteAll = nullptr;
    QPushButton* cmdMoveLast = nullptr;
    QPushButton* cmdCompactDatabase = nullptr;
    QPushButton* cmdMoveFirst = nullptr;
    QPushButton* cmdMovePrevious = nullptr;
    QPushButton* cmdMoveNext = nullptr;
    QPushButton* cmdDelete = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblCurrentTotalRecords = nullptr;
    QLabel* lblRecordsCount = nullptr;
    QGroupBox* fraThumbnailInformation = nullptr;
    QPushButton* cmdExit = nullptr;
    QLineEdit* txtThumbnailDate = nullptr;
    QLineEdit* txtThumbnailSize = nullptr;
    QLineEdit* txtImageDate = nullptr;
    QLineEdit* txtImageWidth = nullptr;
    QLineEdit* txtImageHeight = nullptr;
    QPlainTextEdit* txtImageName = nullptr;
    QLabel* lblImageWidth = nullptr;
    QLabel* lblThumbnailDate = nullptr;
    QLabel* lblImageDate = nullptr;
    QLabel* lblThumbnailSize = nullptr;
    QLabel* lblImageHeight = nullptr;
    QLabel* lblImageName = nullptr;
    QGroupBox* fraSelections = nullptr;
    QGroupBox* fraThumbnailSize = nullptr;
    QPushButton* cmdSizeFilter = nullptr;
    QListView* lstThumbnailSize = nullptr;
    QGroupBox* Frame1 = nullptr;
    QListView* lstImageName = nullptr;
    QPushButton* cmdSelectImage = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileOpenServer = nullptr;
    QAction* mnuFileRefresh = nullptr;
    QAction* mnuFileExie = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuViewGrid = nullptr;
    GridWindow* m_grid = nullptr;  // a top-level window of its own, owned as a child
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileAddFolder = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* mnuFileRecentSep = nullptr;
    QAction* mnuFileRecentReopen = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditFind = nullptr;
    QAction* mnuEditFindNext = nullptr;

    // Connection state.
    std::unique_ptr<DBEngine> m_engine;  // created on first use, kept until the window goes
    std::optional<WaitCursor> m_serverWait;  // while a statement waits on a server
    LiveChanges* m_liveChanges = nullptr;    // owned by the window
    int m_commandsRunning = 0;               // handlers running, nested ones counted
    bool m_closeAfterWait = false;
    std::optional<Workspace> wsImages;
    std::optional<Database> dbImages;
    std::optional<Recordset> rsImages;
    qint32 lCurrentRecord = 0;
    qint32 lTotalRecords = 0;
    qint16 iImageHeight = 0;
    qint16 iImageWidth = 0;
    QString vDatabaseName;
    bool bReopenDatabase = false;
    // The address the person gave for the catalogue on show, which may hold a password; never
    // shown. vDatabaseName holds it without the password.
    QString m_catalogueLocator;
    QString m_lastServerAddress;  // offered by the next File, Open Server Catalogue, no password
    // The connection the selection lists read their pages through, while they have pages to
    // read; an opening asks it for the catalogue's size on a server instead of a new one.
    std::weak_ptr<Database> m_listsCatalogue;
    // The selection lists show every distinct value of the table as this window last wrote it;
    // a Delete of one record leaves its values listed, so the next Store refills them.
    bool m_listsCurrent = false;

    // The picture last loaded successfully by Select Image; Store scales it from its source.
    std::optional<PictureSource> m_chosenPicture;
    bool m_unloaded = false;
    std::optional<KeptRecords> m_kept;  // what the last delete command removed
    QString m_keptFrom;                 // the catalogue it removed them from
    QString m_findText;                 // the part of a name Find looked for last
    RecentCatalogues m_recent;
    QString m_noted;                    // the catalogue last put first in the recent list
    QString m_lastAddedFolder;          // offered by the next Add Folder
    QElapsedTimer m_deleteAllEnded;  // when the last Delete All that deleted ended
    bool m_deleteAllDeleted = false;
};

} // namespace lumidex
