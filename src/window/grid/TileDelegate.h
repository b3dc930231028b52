// Paints one tile of the grid: the thumbnail fitted into a square of the tile size (drawn from a
// picture decoded for the screen's device pixels, so it stays sharp at any scale factor), the
// file name elided in the middle under it and the size class, all as plain text. A thumbnail
// that does not decode shows "no picture"; a record the catalogue lost shows nothing.
#pragma once

#include <QStyledItemDelegate>

namespace lumidex {

class TileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TileDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void SetTileSize(int pixels) { m_tileSize = pixels; }
    int TileSize() const { return m_tileSize; }
    // The cell of one tile: the picture's square, two lines of text and a margin.
    QSize CellSize(const QFontMetrics& metrics) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_tileSize = 128;
};

} // namespace lumidex
