// The thumbnail grid: a second, resizable top-level window beside the record form, showing the
// records on show as tiles in a list view in icon mode, with a zoom slider (60 to 256 pixels,
// also Ctrl+plus and Ctrl+minus). It remembers its place and tile size. Choosing a tile tells
// the form, which shows that record; the form tells the grid which record it shows.
#pragma once

#include "grid/GridModel.h"

#include <QWidget>

class QLabel;
class QListView;
class QSlider;

namespace lumidex {

class TileDelegate;

class GridWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int SmallestTile = 60;
    static constexpr int LargestTile = 256;

    explicit GridWindow(QWidget* parent);

    // Shows `source` from its start; an empty source clears the grid.
    void ShowSource(GridModel::Source source, const QString& catalogue);
    // Selects and scrolls to the tile of 0-based `row` without telling the form; -1 clears.
    void SelectRow(int row);
    // "N records added, M deleted elsewhere: F5 to show" under the tiles, for other programs'
    // work on the record source shown; hidden when both are 0 and when a source is shown.
    void ShowChangesElsewhere(qint64 added, qint64 deleted);
    void SetTileSize(int pixels);
    int TileSize() const;
    GridModel& Model() { return *m_model; }
    QListView& View() { return *m_view; }

signals:
    // The person chose the tile of `row` (click, keys, keyboard search).
    void rowChosen(int row);
    // The person opened the tile of `row` (Enter, double click).
    void rowOpened(int row);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Wire();
    void SaveSettings() const;
    int LongestSide() const;

    GridModel* m_model = nullptr;
    QListView* m_view = nullptr;
    QSlider* m_zoom = nullptr;
    QLabel* m_elsewhere = nullptr;
    TileDelegate* m_delegate = nullptr;
    GridModel::Source m_source;
    bool m_selecting = false;  // while the form sets the selection
};

} // namespace lumidex
