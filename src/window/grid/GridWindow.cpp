// The grid window: its list view in icon mode, the zoom slider and keys, its saved place and
// tile size, and the signals by which the form follows the person's choice of a tile.
#include "grid/GridWindow.h"

#include "grid/TileDelegate.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace lumidex {
namespace {

// Builds the tile view, the zoom slider and the notice line, and passes choices and sources
// between the form and the model. ShowSource and SelectRow change the selection with m_selecting
// set, so that only a selection made in the view itself emits rowChosen. Slider, shortcuts and
// saved settings all go through SetTileSize, which keeps slider, delegate and grid cells in step.
// Closing saves the settings and empties the model, so a window shown again needs ShowSource
// before it has tiles.
constexpr auto Organisation = "Korvane";
constexpr auto Application = "lumidex";

constexpr int ZoomStep = 16;

} // namespace

GridWindow::GridWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmThumbnailGrid"));
    // The form keeps its pointer and shows this same window again, so closing must only hide it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_model = new GridModel(this);
    m_delegate = new TileDelegate(this);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("lstThumbnailGrid"));
    m_view->setAccessibleName(tr("Thumbnails"));
    m_view->setViewMode(QListView::IconMode);
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    // Lets the view measure one item for all instead of asking for the size of each row.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionRectVisible(false);
    m_view->setDragEnabled(false);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_model);

    m_zoom = new QSlider(Qt::Horizontal, this);
    m_zoom->setObjectName(QStringLiteral("sldTileSize"));
    m_zoom->setAccessibleName(tr("Tile size"));
    // The same limits as the clamp in SetTileSize, so the slider can take each value set there.
    m_zoom->setRange(SmallestTile, LargestTile);
    auto* zoomLabel = new QLabel(tr("&Tile size:"), this);
    zoomLabel->setBuddy(m_zoom);

    auto* bar = new QHBoxLayout;
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoom, 1);
    m_elsewhere = new QLabel(this);
    m_elsewhere->setObjectName(QStringLiteral("lblChangedElsewhere"));
    m_elsewhere->setTextFormat(Qt::PlainText);
    m_elsewhere->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_elsewhere);
    layout->addLayout(bar);

    const QSettings settings(QString::fromLatin1(Organisation), QString::fromLatin1(Application));
    // SetTileSize clamps what was saved: text that is no number reads as 0 and becomes 60, while a
    // missing entry gives 128.
    SetTileSize(settings.value(QStringLiteral("grid/tileSize"), 128).toInt());
    // Fails on the empty array of a first run, which then gets the default size.
    if (!restoreGeometry(settings.value(QStringLiteral("grid/geometry")).toByteArray()))
        resize(720, 540);

    // Comes last because the view has its lasting selection model only after setModel, and so that
    // the saved tile size is applied before the slider's signal is connected.
    Wire();
}

void GridWindow::Wire()
{
    connect(m_zoom, &QSlider::valueChanged, this, &GridWindow::SetTileSize);
    // Ctrl and = as well, since on many keyboards plus is the shifted = key.
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { SetTileSize(TileSize() + ZoomStep); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this,
            [this] { SetTileSize(TileSize() - ZoomStep); });
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
    // A click, a key, a keyboard search or assistive technology's toggle selects the tile.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& selected) {
        // The guard tells the form's own moves from the person's; without it SelectRow would send
        // the form back to the row it just reported. A selection that only became empty names no
        // row, so it is not passed on.
        if (!m_selecting && !selected.indexes().isEmpty())
            emit rowChosen(selected.indexes().front().row());
    });
    connect(m_view, &QListView::activated, this, [this](const QModelIndex& index) { emit rowOpened(index.row()); });
}

int GridWindow::LongestSide() const
{
    // Sized for the largest tile whatever the zoom, so zooming needs no new reading. At a pixel
    // ratio of 1.5 this is 256 * 1.5 = 384.
    return static_cast<int>(std::ceil(LargestTile * devicePixelRatioF()));
}

void GridWindow::ShowChangesElsewhere(qint64 added, qint64 deleted)
{
    m_elsewhere->setText(tr("%1 records added, %2 deleted elsewhere: F5 to show").arg(added).arg(deleted));
    m_elsewhere->setVisible(added != 0 || deleted != 0);
}

void GridWindow::ShowSource(GridModel::Source source, const QString& catalogue)
{
    setWindowTitle(catalogue.isEmpty() ? tr("Thumbnail Grid")
                                       : tr("Thumbnail Grid - %1").arg(catalogue));
    m_source = source;
    m_elsewhere->hide();
    // The earlier value is put back at the end rather than false, so a call made while the guard
    // is already set doesn't lift it early.
    const bool selecting = std::exchange(m_selecting, true);
    if (source.count)
        m_model->SetSource(std::move(source), LongestSide());
    else
        m_model->Clear();
    m_selecting = selecting;
}

void GridWindow::SelectRow(int row)
{
    const bool selecting = std::exchange(m_selecting, true);
    // Must come before the range test and the index: a changed count resets the model, which
    // alters rowCount and makes older indexes invalid. It runs under the guard because a reset
    // also drops the selection.
    m_model->FollowCount();
    if (row < 0 || row >= m_model->rowCount()) {
        m_view->selectionModel()->clear();
    } else {
        const QModelIndex index = m_model->index(row);
        // Moves the current index along with the selection, so arrow keys continue from the form's
        // record.
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_view->scrollTo(index);
    }
    m_selecting = selecting;
}

void GridWindow::SetTileSize(int pixels)
{
    pixels = std::clamp(pixels, SmallestTile, LargestTile);
    // Once wired, setValue calls back into this method. Going from 128 to 144, the inner call
    // finds the slider at 144 and does the work; the outer one then finds the delegate at 144 and
    // returns below.
    if (m_zoom->value() != pixels)
        m_zoom->setValue(pixels);
    // The grid size is invalid until first set, so the first call goes on even if the delegate
    // already has this size.
    if (m_delegate->TileSize() == pixels && m_view->gridSize().isValid())
        return;
    m_delegate->SetTileSize(pixels);
    m_view->setGridSize(m_delegate->CellSize(m_view->fontMetrics()));
    // New cell sizes reflow the tiles, which could carry the current one out of view.
    if (const QModelIndex current = m_view->currentIndex(); current.isValid())
        m_view->scrollTo(current);
}

int GridWindow::TileSize() const
{
    return m_delegate->TileSize();
}

void GridWindow::SaveSettings() const
{
    QSettings settings(QString::fromLatin1(Organisation), QString::fromLatin1(Application));
    settings.setValue(QStringLiteral("grid/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("grid/tileSize"), TileSize());
}

void GridWindow::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    // Its connection and cache go with it; opening it again reads the tiles afresh.
    m_model->Clear();
    m_source = {};
    event->accept();
}

} // namespace lumidex
