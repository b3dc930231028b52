// File, Open and the reload it also serves; the ways of leaving; About; and the two states a
// failure may fall back to: the catalogue open before, or the window as it starts.
#include "frmDataBase.h"

#include "EngineError.h"
#include "Locator.h"
#include "RecordSource.h"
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

// The one message of a refused opening: the failure's own text, followed by the catalogue's name
// when that text does not give it already.
QString RefusalNamingCatalogue(QString description, const QString& catalogue)
{
    if (!description.contains(catalogue))
        description += QStringLiteral("\r\n\r\n") + catalogue;
    return description;
}

} // namespace

void frmDataBase::mnuFileOpen_Click()
{
    if (std::exchange(bReopenDatabase, false)) {
        if (const OpenOutcome outcome = OpenCatalogue(true); outcome.WasRefused()) {
            ShowFailure(outcome.Message());
            ResetToStart();
        }
        return;
    }
    cdlOpenFile.Filter = tr(CatalogueFilter);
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
    setWindowTitle(tr(WindowCaption));
    const OpenOutcome outcome = OpenCatalogue();
    if (!outcome.WasRefused())
        return;
    ShowFailure(outcome.Message());
    // The window never names one catalogue while showing another: back to the catalogue open
    // before, reopened as by its own Open without a word (the message given was the one cause),
    // or else to the start.
    if (!previous.isEmpty() && previous != vDatabaseName) {
        vDatabaseName = previous;
        m_catalogueLocator = previousLocator;
        if (!OpenCatalogue().WasRefused())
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
        ShowFailure(tr("The catalogue's name is not valid text in this system's encoding, so it cannot be "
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

OpenOutcome frmDataBase::OpenCatalogue(bool awaitServer)
{
    // The lists' connection is made, and the table's records read through it once, before
    // anything changes: a catalogue that cannot be opened or read (it is no catalogue, or is
    // locked, damaged or gone) refuses the opening with the window as it was, at the cost of one
    // wait.
    std::shared_ptr<Database> lists;
    try {
        lists = OpenTrialListsConnection(awaitServer);
    } catch (const Error& e) {
        return OpenOutcome::Refused(RefusalNamingCatalogue(e.Description(), vDatabaseName));
    } catch (const std::exception& e) {
        return OpenOutcome::Refused(RefusalNamingCatalogue(QString::fromLocal8Bit(e.what()), vDatabaseName));
    }
    OpenOutcome outcome = RunOpenSteps(lists);
    // While the person looks at the catalogue, so that their first write need not wait for it.
    if (!outcome.WasRefused())
        Engine().CheckAhead(CatalogueLocator());
    return outcome;
}

OpenOutcome frmDataBase::RunOpenSteps(const std::shared_ptr<Database>& lists)
{
    // Another program may delete the record to show between the reading of the keys and of the
    // record: the opening then starts again from the keys as they are now, a few times before it
    // gives up and says so.
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            return TryOpenSteps(lists);
        } catch (const EngineError& e) {
            if (e.Number() != EngineErrorNumber::RecordDeleted || attempt == Attempts)
                return OpenOutcome::Refused(RefusalNamingCatalogue(e.Description(), vDatabaseName));
        }
    }
}

// The steps of an opening; a record deleted by another program meanwhile ends them with its
// error, every other failure refuses the opening.
OpenOutcome frmDataBase::TryOpenSteps(const std::shared_ptr<Database>& lists)
{
    QString failure;
    try {
        if (bDatabaseOpen())
            CloseDatabase();
        lTotalRecords = 0;
        m_listsCatalogue = lists;
        ClearDatabaseInfo();
        ClearSelectionLists();
        const ListOutcome filled = LoadSelectionLists(lists);
        if (filled.kind == ListOutcome::Kind::Empty) {
            ShowEmptyCatalogue();
            return OpenOutcome::Empty();
        }
        Refusal refusal = filled.failure;
        if (!refusal)
            refusal = OpenImagesRecordset(RecordSourceQuery(std::nullopt, std::nullopt));
        if (refusal)
            return OpenOutcome::Refused(RefusalNamingCatalogue(refusal->Description(), vDatabaseName));
        ShowDatabaseInfo();
        EnableAllCommandButtons();
        cmdMoveFirst->setEnabled(false);
        cmdMovePrevious->setEnabled(false);
        m_listsCurrent = true;
        return OpenOutcome::Opened();
    } catch (const EngineError& e) {
        if (e.Number() == EngineErrorNumber::NoCurrentRecord) {
            ShowEmptyCatalogue();
            return OpenOutcome::Empty();
        }
        if (e.Number() == EngineErrorNumber::RecordDeleted)
            throw;
        failure = e.Description();
    } catch (const Error& e) {
        failure = e.Description();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = tr("An unexpected failure ended the opening.");
    }
    return OpenOutcome::Refused(RefusalNamingCatalogue(failure, vDatabaseName));
}

// The road of a catalogue without records: only importing, compacting and Exit stay usable.
void frmDataBase::ShowEmptyCatalogue()
{
    m_listsCurrent = Model(*lstImageName).rowCount() == 0 && Model(*lstThumbnailSize).rowCount() == 0;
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

// Without a word: the failure that led here was the one cause, which a refused reopening repeats.
void frmDataBase::RecoverAfterFailure(bool recordSourceSuspect)
{
    if (m_unloaded || vDatabaseName.isEmpty() || !recordSourceSuspect)
        return;
    bReopenDatabase = false;
    if (OpenCatalogue(true).WasRefused())
        ResetToStart();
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
    MsgBox(tr("Korvane Lumidex Thumbnail Datase Viewer V1.0"), tr("About:"),
           MessageIcon::Information);
}

} // namespace lumidex
