// View, Thumbnail Grid: the grid window beside the form. It follows the window's record source
// through recordSourceReplaced and the record on show through recordShown; a tile chosen in it
// moves the form as the navigation buttons would, and Enter opens the picture file itself.
#include "frmDataBase.h"

#include "EngineError.h"
#include "grid/GridWindow.h"

#include <QFileInfo>
#include <QPushButton>

namespace lumidex {

void frmDataBase::mnuViewGrid_Click()
{
    if (!m_grid) {
        m_grid = new GridWindow(this);
        connect(this, &frmDataBase::recordSourceReplaced, m_grid, [this] {
            if (m_grid->isVisible())
                ShowRecordSourceInGrid();
        });
        connect(this, &frmDataBase::recordShown, m_grid, [this] {
            if (m_grid->isVisible())
                m_grid->SelectRow(lCurrentRecord - 1);
        });
        connect(m_grid, &GridWindow::rowChosen, this, [this](int row) { GuardedCall([this, row] { ShowRecordChosenInGrid(row); }); });
        connect(m_grid, &GridWindow::rowOpened, this, [this](int row) { GuardedCall([this, row] { OpenPictureOfGridTile(row); }); });
    }
    const bool shown = m_grid->isVisible();
    m_grid->show();
    m_grid->raise();
    m_grid->activateWindow();
    if (!shown)
        ShowRecordSourceInGrid();
}

void frmDataBase::ShowRecordSourceInGrid()
{
    if (!rsImages || vDatabaseName.isEmpty()) {
        m_grid->ShowSource({}, QString());
        return;
    }
    // Asked on every paint: a record source closed meanwhile (a compaction closes it) has no keys.
    GridModel::Source source;
    source.count = [this]() -> int {
        try {
            return rsImages ? rsImages->RecordCount() : 0;
        } catch (const Error&) {
            return 0;
        }
    };
    source.keyAt = [this](int row) -> std::optional<qint64> {
        try {
            return rsImages ? rsImages->KeyAt(row) : std::nullopt;
        } catch (const Error&) {
            return std::nullopt;
        }
    };
    source.locator = CatalogueLocator();
    m_grid->ShowSource(std::move(source), vDatabaseName);
    m_grid->SelectRow(lCurrentRecord - 1);
}

void frmDataBase::ShowRecordChosenInGrid(int row)
{
    if (!rsImages || row < 0 || row >= lTotalRecords || row == lCurrentRecord - 1)
        return;
    // A record another program deleted, whose tile was not read yet, is skipped in the direction
    // the person moved, as its tile will show nothing; a page of them at most, then the form
    // stays where it was.
    const int step = row > lCurrentRecord - 1 ? 1 : -1;
    for (int tries = 0; tries < GridModel::PageSize && row >= 0 && row < lTotalRecords; ++tries, row += step) {
        try {
            MoveAndShow([this, row] {
                lCurrentRecord = row + 1;
                rsImages->SetAbsolutePosition(row);
                for (QPushButton* button : {cmdMoveFirst, cmdMovePrevious})
                    button->setEnabled(lCurrentRecord > 1);
                for (QPushButton* button : {cmdMoveNext, cmdMoveLast})
                    button->setEnabled(lCurrentRecord < lTotalRecords);
            });
            return;
        } catch (const Error& error) {
            if (error.Number() != EngineErrorNumber::RecordDeleted) {
                // The form stayed on the record it showed; so does the grid.
                m_grid->SelectRow(lCurrentRecord - 1);
                throw;
            }
            m_grid->Model().MarkMissing(row);
        }
    }
    m_grid->SelectRow(lCurrentRecord - 1);
}

void frmDataBase::OpenPictureOfGridTile(int row)
{
    const QString path = m_grid->Model().index(row).data(GridModel::PathRole).toString();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        MsgBox(tr("The picture file %1 no longer exists.").arg(path));
        return;
    }
    m_prompts.OpenWithDesktop(path);
}

} // namespace lumidex
