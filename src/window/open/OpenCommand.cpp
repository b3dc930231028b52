// File, Open and the reload it also serves; the ways of leaving; About; and the two states a
// failure may fall back to: the catalogue open before, or the window as it starts.
#include "frmDataBase.h"

#include "EngineError.h"
#include "Locator.h"
#include "StatusTexts.h"
#include "browse/SelectionListModel.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace lumidex {

namespace {

// Holds the window's message boxes to a budget for one opening and gives them back after.
class MessageBudget {
public:
    MessageBudget(int& allowed, int budget) : m_allowed(allowed), m_saved(std::exchange(allowed, budget)) {}
    MessageBudget(const MessageBudget&) = delete;
    MessageBudget& operator=(const MessageBudget&) = delete;
    ~MessageBudget() { m_allowed = m_saved; }

private:
    int& m_allowed;
    int m_saved;
};

// The failure's own text, with the catalogue's path added when the text does not name it.
QString NamingFile(QString description, const QString& path)
{
    if (!description.contains(path))
        description += QStringLiteral("\r\n\r\n") + path;
    return description;
}

} // namespace

void frmDataBase::mnuFileOpen_Click()
{
    if (std::exchange(bReopenDatabase, false)) {
        if (OpenCatalogue(false) == OpenOutcome::Failed)
            ResetToStart();
        return;
    }
    cdlOpenFile.Filter = QString::fromLatin1(CatalogueFilter);
    try {
        if (!cdlOpenFile.ShowOpen())
            return;
    } catch (const Error& e) {
        // Select Image leaves CancelError set; here a cancel still only ends the command.
        if (e.Number() == cdlCancel)
            return;
        throw;
    }
    OpenNamedCatalogue(cdlOpenFile.FileName);
}

void frmDataBase::OpenNamedCatalogue(const QString& locator)
{
    const QString previous = std::exchange(vDatabaseName, Locator(locator).Shown());
    const QString previousLocator = std::exchange(m_catalogueLocator, locator);
    setWindowTitle(QString::fromLatin1(WindowCaption));
    if (OpenCatalogue(false) != OpenOutcome::Failed)
        return;
    // The window never names one catalogue while showing another: back to the catalogue open
    // before, reopened as by its own Open, or else to the start.
    if (!previous.isEmpty() && previous != vDatabaseName) {
        vDatabaseName = previous;
        m_catalogueLocator = previousLocator;
        if (OpenCatalogue(true) != OpenOutcome::Failed)
            return;
    }
    ResetToStart();
}

void frmDataBase::OpenCommandLineCatalogue(const QByteArray& argument)
{
    // A name that is not valid text cannot be passed on without becoming another name, which
    // might be another catalogue.
    const QString locator = QFile::decodeName(argument);
    if (QFile::encodeName(locator) != argument) {
        ShowFailure(QStringLiteral("The catalogue's name is not valid text in this system's encoding, so it cannot be "
                                   "opened:\r\n\r\n") + Locator(locator).Shown());
        return;
    }
    // The engine's Locator tells a server from a file. A server's address passes as it is, and
    // stays out of the dialog, since it may hold a password. A file's name, or the file a file://
    // URL names (as a file manager gives it), is made whole, as the dialog gives it, since every
    // opening finds the file anew by that name; the dialog then offers it, as after its own answer.
    const Locator named(locator);
    if (named.GetKind() == Locator::Kind::Server) {
        OpenNamedCatalogue(locator);
        return;
    }
    QString path;
    try {
        path = named.FilePath();
    } catch (const Error& e) {
        ShowFailure(e.Description());
        return;
    }
    cdlOpenFile.FileName = QFileInfo(path).absoluteFilePath();
    OpenNamedCatalogue(cdlOpenFile.FileName);
}

frmDataBase::OpenOutcome frmDataBase::OpenCatalogue(bool quiet)
{
    const MessageBudget budget(m_messagesAllowed, quiet ? 0 : 1);
    const int asked = m_messagesAsked;
    try {
        // Tried once before anything changes, so that a file that is no catalogue (or is
        // locked, or gone) costs one message and one wait instead of one per opening below.
        Database trial = Engine().Workspaces(0).OpenDatabase(CatalogueLocator());
        trial.OpenRecordset(QString::fromLatin1(QueryAllImages)).Close();
        trial.Close();
    } catch (const Error& e) {
        ShowFailure(NamingFile(e.Description(), vDatabaseName));
        return OpenOutcome::Failed;
    } catch (const std::exception& e) {
        ShowFailure(NamingFile(QString::fromLocal8Bit(e.what()), vDatabaseName));
        return OpenOutcome::Failed;
    }
    const OpenOutcome outcome = RunOpenSteps();
    // An opening inside the steps may have reported a failure and gone on with an older
    // record source: the window would then show a mixture.
    if (m_openFailed || m_messagesAsked != asked)
        return OpenOutcome::Failed;
    // While the person looks at the catalogue, so that their first write need not wait for it.
    Engine().CheckAhead(CatalogueLocator());
    return outcome;
}

frmDataBase::OpenOutcome frmDataBase::RunOpenSteps()
{
    // Another program may delete the record to show between the reading of the keys and of the
    // record: the opening then starts again from the keys as they are now, a few times before it
    // gives up and says so.
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            return TryOpenSteps();
        } catch (const EngineError& e) {
            if (e.Number() != EngineErrorNumber::RecordDeleted || attempt == Attempts) {
                ShowFailure(NamingFile(e.Description(), vDatabaseName));
                return OpenOutcome::Failed;
            }
        }
    }
}

// The steps of an opening; a record deleted by another program meanwhile ends them with its
// error, every other failure is reported here.
frmDataBase::OpenOutcome frmDataBase::TryOpenSteps()
{
    m_openFailed = false;
    QString failure;
    try {
        if (bDatabaseOpen())
            CloseDatabase();
        lTotalRecords = 0;
        ClearDatabaseInfo();
        ClearSelectionLists();
        LoadThumbnailSizes();
        LoadImageNames();
        OpenImagesRecordset(QString::fromLatin1(QueryAllImages));
        ShowDatabaseInfo();
        EnableAllCommandButtons();
        cmdMoveFirst->setEnabled(false);
        cmdMovePrevious->setEnabled(false);
        m_listsCurrent = !m_openFailed;
        return OpenOutcome::Opened;
    } catch (const EngineError& e) {
        if (e.Number() == EngineErrorNumber::NoCurrentRecord) {
            ShowEmptyCatalogue();
            m_listsCurrent = Model(*lstImageName).rowCount() == 0 && Model(*lstThumbnailSize).rowCount() == 0;
            return OpenOutcome::Empty;
        }
        if (e.Number() == EngineErrorNumber::RecordDeleted)
            throw;
        failure = e.Description();
    } catch (const Error& e) {
        failure = e.Description();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("An unexpected failure ended the opening.");
    }
    ShowFailure(NamingFile(failure, vDatabaseName));
    return OpenOutcome::Failed;
}

// The road of a catalogue without records: only importing, compacting and Exit stay usable.
void frmDataBase::ShowEmptyCatalogue()
{
    lCurrentRecord = 0;
    lTotalRecords = 0;
    lblCurrentTotalRecords->setText(RecordCounterText(lCurrentRecord, lTotalRecords));
    for (QPushButton* button : {cmdMoveFirst, cmdMovePrevious, cmdMoveNext, cmdMoveLast, cmdDelete,
                                cmdDeleteAll, cmdSizeFilter, cmdSelectImage})
        button->setEnabled(false);
    for (QPushButton* button : {cmdSeletImage, cmdStore, cmdCompactDatabase})
        button->setEnabled(true);
}

void frmDataBase::ResetToStart()
{
    rsImages.reset();
    dbImages.reset();
    wsImages.reset();
    vDatabaseName.clear();
    m_catalogueLocator.clear();
    lCurrentRecord = 0;
    lTotalRecords = 0;
    bReopenDatabase = false;
    m_openFailed = false;
    ImageBox1->LoadFile(QString());
    for (QLineEdit* box : {txtImageHeight, txtImageWidth, txtImageDate, txtThumbnailDate, txtThumbnailSize})
        box->clear();
    txtImageName->clear();
    lblCurrentTotalRecords->clear();
    lblMessage->clear();
    Model(*lstImageName).Clear();
    Model(*lstThumbnailSize).Clear();
    m_listsCurrent = false;
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setEnabled(button == cmdExit);
}

void frmDataBase::RecoverAfterFailure(bool recordSourceSuspect)
{
    if (m_recovering || m_unloaded || vDatabaseName.isEmpty() || !recordSourceSuspect)
        return;
    m_recovering = true;
    bReopenDatabase = false;
    if (OpenCatalogue(true) == OpenOutcome::Failed)
        ResetToStart();
    m_recovering = false;
}

void frmDataBase::cmdExit_Click()
{
    close();
}

void frmDataBase::mnuFileExie_Click()
{
    if (bDatabaseOpen())
        CloseDatabase();
    close();
}

void frmDataBase::Form_Unload()
{
    m_unloaded = true;
    CloseDatabase();
}

void frmDataBase::mnuAbout_Click()
{
    MsgBox(QStringLiteral("Korvane Lumidex Thumbnail Datase Viewer V1.0"), QStringLiteral("About:"),
           MessageIcon::Information);
}

} // namespace lumidex
