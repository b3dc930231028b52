// Undo Delete and Find. What the last Delete or Delete All of this window removed is kept aside
// (a private temporary file, never in memory) until the next delete command, another catalogue or
// the window's end; Undo Delete puts it back in one transaction and shows the first record of it.
// Find asks for part of a picture name and moves to the next record on show whose name holds it,
// letter case aside, wrapping at the end; F3 finds the next one. The engine searches with the
// condition the record layer writes, so no record is read into the window to look at it.
#include "frmDataBase.h"

#include "RecordSource.h"

#include <QAction>
#include <QPushButton>

namespace lumidex {

namespace {

constexpr auto FindTitle = QT_TRANSLATE_NOOP("lumidex::frmDataBase", "Find");
constexpr auto FindPrompt = QT_TRANSLATE_NOOP("lumidex::frmDataBase", "Find the next record whose picture name contains:");

} // namespace

void frmDataBase::KeepForUndo(KeptRecords kept)
{
    m_kept.emplace(std::move(kept));
    m_keptFrom = vDatabaseName;
    mnuEditUndo->setEnabled(true);
}

void frmDataBase::ForgetUndo()
{
    m_kept.reset();
    m_keptFrom.clear();
    mnuEditUndo->setEnabled(false);
}

void frmDataBase::ForgetUndoOfAnotherCatalogue()
{
    if (m_kept && (!dbImages || vDatabaseName != m_keptFrom))
        ForgetUndo();
}

void frmDataBase::mnuEditUndo_Click()
{
    ForgetUndoOfAnotherCatalogue();
    if (!m_kept || !dbImages)
        return;
    PutBackOutcome outcome;
    {
        const WaitCursor hourglass;  // a Delete All of a million records takes a moment to undo
        outcome = dbImages->PutBack(*m_kept);
    }
    ForgetUndo();
    // The whole table again, on the first record put back.
    bReopenDatabase = true;
    mnuFileOpen_Click();
    if (rsImages && lTotalRecords > 0 && rsImages->MoveToKey(outcome.firstKey))
        ShowPositionReached();
    if (outcome.renumbered > 0) {
        MsgBox(outcome.renumbered == 1
                   ? tr("1 record put back has a new ID at the end: another program had used its ID "
                                    "meanwhile.")
                   : tr("%1 records put back have new IDs at the end: another program had used their "
                                    "IDs meanwhile.")
                         .arg(outcome.renumbered));
    }
}

void frmDataBase::mnuEditFind_Click()
{
    const std::optional<QString> part =
        m_prompts.InputBox(this, tr(FindPrompt), tr(FindTitle), m_findText);
    if (!part || part->isEmpty())
        return;
    m_findText = *part;
    FindNextName();
}

void frmDataBase::mnuEditFindNext_Click()
{
    if (m_findText.isEmpty()) {
        mnuEditFind_Click();
        return;
    }
    FindNextName();
}

void frmDataBase::FindNextName()
{
    bool found = false;
    if (rsImages && lTotalRecords > 0) {
        const QString criteria = NameContainsCriteria(m_findText);
        rsImages->FindNext(criteria);
        if (rsImages->NoMatch())
            rsImages->FindFirst(criteria);  // on from the first record
        found = !rsImages->NoMatch();
    }
    if (!found) {
        MsgBox(tr("No picture name on show contains \"%1\".").arg(m_findText), tr(FindTitle),
               MessageIcon::Information);
        return;
    }
    ShowPositionReached();
}

void frmDataBase::ShowPositionReached()
{
    MoveAndShow([this] {
        lCurrentRecord = rsImages->AbsolutePosition() + 1;
        cmdMoveFirst->setEnabled(lCurrentRecord > 1);
        cmdMovePrevious->setEnabled(lCurrentRecord > 1);
        cmdMoveNext->setEnabled(lCurrentRecord < lTotalRecords);
        cmdMoveLast->setEnabled(lCurrentRecord < lTotalRecords);
    });
}

} // namespace lumidex
