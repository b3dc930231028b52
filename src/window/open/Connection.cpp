// Opening and closing record sources on the catalogue. Every record source the window shows is
// opened here, on a fresh connection to the catalogue named by vDatabaseName; the new references
// replace the old ones, and a replaced connection closes as its last reference goes. The two
// selection lists share one connection of their own, made here too.
#include "frmDataBase.h"

#include "EngineError.h"
#include "Locator.h"
#include "StatusTexts.h"

#include <QLabel>
#include <QPushButton>

namespace lumidex {

DBEngine& frmDataBase::Engine()
{
    if (!m_engine)
        m_engine = std::make_unique<DBEngine>(DBEngine::DefaultBusyTimeout, [this](bool waiting) { WhileServerWaits(waiting); });
    return *m_engine;
}

// Positions the new record source on its first record and counts it. An empty record source
// (3021) shows 0/0 and switches the record buttons off, and is no refusal; any other failure is
// returned, and whatever the steps before it set stays set while everything after it keeps its
// earlier value.
Refusal frmDataBase::OpenImagesRecordset(const QString& query)
{
    try {
        wsImages = Engine().Workspaces(0);
        dbImages = wsImages->OpenDatabase(CatalogueLocator());
        rsImages = dbImages->OpenRecordset(query, dbOpenDynaset);
        rsImages->MoveLast();
        lTotalRecords = rsImages->RecordCount();
        rsImages->MoveFirst();
        lCurrentRecord = rsImages->RecordCount() > 0 ? rsImages->AbsolutePosition() + 1 : 0;
        lblMessage->setText(DatabaseSizeText());
        emit recordSourceReplaced();
    } catch (const Error& error) {
        if (error.Number() != EngineErrorNumber::NoCurrentRecord)
            return error;
        lCurrentRecord = 0;
        lTotalRecords = 0;
        lblCurrentTotalRecords->setText(RecordCounterText(lCurrentRecord, lTotalRecords));
        for (QPushButton* button : {cmdMoveFirst, cmdMovePrevious, cmdMoveNext, cmdMoveLast, cmdDelete, cmdDeleteAll})
            button->setEnabled(false);
        emit recordSourceReplaced();
    }
    return std::nullopt;
}

std::shared_ptr<Database> frmDataBase::OpenListsConnection()
{
    return std::make_shared<Database>(Engine().OpenDatabase(CatalogueLocator()));
}

QString frmDataBase::DatabaseSizeText()
{
    if (Locator(vDatabaseName).GetKind() != Locator::Kind::Server)
        return DatabaseSizeMessageForFile(vDatabaseName);
    // From an open connection when one is this catalogue's, else through a new one.
    if (dbImages && dbImages->Name() == vDatabaseName)
        return DatabaseSizeMessage(dbImages->SizeInBytes());
    if (const std::shared_ptr<Database> lists = m_listsCatalogue.lock(); lists && lists->Name() == vDatabaseName)
        return DatabaseSizeMessage(lists->SizeInBytes());
    return DatabaseSizeMessage(Engine().SizeInBytes(CatalogueLocator()));
}

void frmDataBase::CloseDatabase()
{
    if (!bDatabaseOpen())
        return;
    rsImages->Close();
    dbImages->Close();
    wsImages->Close();
}

// Reports false even while a record source is open, so the close-if-open steps of the filters,
// the list loaders and the Open command close nothing. Were it true, a filter whose opening then
// failed (the file gone or locked) would leave the window without the record source it showed;
// as it is, the earlier record source stays usable until an opening replaces it.
bool frmDataBase::bDatabaseOpen() const
{
    return false;
}

} // namespace lumidex
