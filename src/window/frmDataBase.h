// frmDataBase: the program's one window. It owns the controls, the connection state and every
// command. The class is declared here; its member procedures are defined in the folder of the
// subsystem they belong to (catalogue/, browse/, import/, maintenance/, window/).
#pragma once

#include "CommonDialog.h"
#include "DBEngine.h"
#include "ImageBox.h"
#include "PictureSource.h"
#include "Prompts.h"
#include "ThumbnailRules.h"
#include "WaitCursor.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QPlainTextEdit;

namespace lumidex {

class SelectionListModel;

inline constexpr auto ProgramTitle = "Korvane Thumbnail Database Viewer";
inline constexpr auto WindowCaption = "Korvane Lumidex Thumbnail Viewer";
inline constexpr auto CatalogueFilter = "Korvane Image Database (*.MDB)|*.Mdb";
inline constexpr auto QueryAllImages = "Select * from tblImages";
inline constexpr auto ServerPromptTitle = "Open Server Catalogue";
inline constexpr auto ServerPrompt = "Address of the catalogue on a PostgreSQL server:\n"
                                     "postgresql://user@host:port/database?schema=NAME";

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // --- window/: layout, the handler wrapper, Open, leaving, About ---
    void CreateControls();
    void CreateMenu();
    void WireEvents();
    void DescribeControls();
    void DescribePicture();
    // Runs one event handler to its end; whatever failure reaches it is shown in a message box
    // with the program's title and the window is left where every enabled command works.
    template <typename Handler> void Guarded(Handler&& handler);
    void ShowFailure(const QString& description);
    void MsgBox(const QString& text, const QString& caption = ProgramTitle, MessageIcon icon = MessageIcon::None);
    void EnableAllCommandButtons();
    // Lets the window repaint while holding off the person's input.
    void YieldToWindowSystem();
    // While a statement waits on a server: the hourglass, and the window repainted with the
    // person's input held off; the selection lists read no page meanwhile, for that would need
    // the connection that is waiting.
    void WhileServerWaits(bool waiting);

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
    // Steps 4 to 11 of the Open command on vDatabaseName: Opened, Empty (the 3021 road) or
    // Failed. At most one message box is shown for a failure, none when `quiet`.
    enum class OpenOutcome { Opened, Empty, Failed };
    OpenOutcome OpenCatalogue(bool quiet);
    OpenOutcome RunOpenSteps();
    OpenOutcome TryOpenSteps();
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

    // --- catalogue/: connection, finding and writing records ---
    DBEngine& Engine();
    void OpenImagesRecordset(const QString& query);
    // The same without the message box, for a command that has already given the one message
    // its failure needs: the failure it would have shown, if any.
    std::optional<Error> OpenImagesRecordsetQuietly(const QString& query);
    void CloseDatabase();
    bool bDatabaseOpen() const;
    bool FindImage(const QString& imageName, qint16 thumbnailSize);
    // After Store wrote a record through rsImages: the window on it, the last record.
    void ShowStoredRecord();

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
    void LoadSelectionList(QListView& list, QPushButton& button, const QString& column);
    static SelectionListModel& Model(QListView& list);
    void LoadImageNames();
    void LoadThumbnailSizes();
    void ClearSelectionLists();
    // Adds the values of a record just stored to both lists where a refill would put them; false
    // when only a refill can show them as they are (the lists not filled from the table as it is).
    bool InsertStoredValues(const QString& imageName, qint16 thumbnailSize);
    void lstImageName_Click();
    void lstThumbnailSize_Click();
    void cmdSelectImage_Click();
    void cmdSizeFilter_Click();

    // --- import/: choosing a picture and storing its thumbnail ---
    void cmdSeletImage_Click();
    void cmdStore_Click();
    void ShowWholeTableAfterFailedStore();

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
    QAction* mnuFileExie = nullptr;
    QAction* mnuAbout = nullptr;

    // Connection state.
    std::unique_ptr<DBEngine> m_engine;  // created on first use, kept until the window goes
    std::optional<WaitCursor> m_serverWait;  // while a statement waits on a server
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
    // Set by OpenImagesRecordset when it reported a failure other than an empty record source
    // (it shows the message itself), cleared when an opening succeeds; lets the Open command
    // restore a consistent window without a second message box.
    bool m_openFailed = false;
    // The selection lists show every distinct value of the table as this window last wrote it;
    // a Delete of one record leaves its values listed, so the next Store refills them.
    bool m_listsCurrent = false;

    // The picture last loaded successfully by Select Image; Store scales it from its source.
    std::optional<PictureSource> m_chosenPicture;
    bool m_unloaded = false;

    // Message boxes still allowed (-1: no limit) and every one asked for, shown or not: the Open
    // command shows one message for one failed opening, however many steps report it.
    int m_messagesAllowed = -1;
    int m_messagesAsked = 0;
    bool m_recovering = false;
};

} // namespace lumidex
