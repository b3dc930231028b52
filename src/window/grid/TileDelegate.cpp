// A tile painted from what the model has read: picture, name, size class; nothing is read here.
#include "grid/TileDelegate.h"

#include "grid/GridModel.h"

#include <QApplication>
#include <QPainter>

namespace lumidex {
namespace {

constexpr int Margin = 4;

} // namespace

QSize TileDelegate::CellSize(const QFontMetrics& metrics) const
{
    return {m_tileSize + 2 * Margin, m_tileSize + 2 * metrics.height() + 3 * Margin};
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const
{
    return CellSize(option.fontMetrics);
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto state = GridModel::TileState(index.data(GridModel::StateRole).toInt());
    if (state == GridModel::TileState::Missing)
        return;
    // The tile of the form's record stands out also while the grid's window is not the active
    // one: it is the record the form shows.
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Active, QPalette::Highlight));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base);
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }

    const QRect cell = option.rect;
    const QRect square(cell.left() + (cell.width() - m_tileSize) / 2, cell.top() + Margin, m_tileSize, m_tileSize);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor text = option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
    if (state == GridModel::TileState::Shown) {
        const QImage image = index.data(GridModel::ImageRole).value<QImage>();
        // Drawn straight into device pixels from a picture decoded for them, so that a scale
        // factor of 2 blurs nothing by a second scaling.
        const QSizeF shown = QSizeF(image.size()).scaled(QSizeF(square.size()), Qt::KeepAspectRatio);
        const QRectF target(square.left() + (square.width() - shown.width()) / 2,
                            square.top() + (square.height() - shown.height()) / 2, shown.width(), shown.height());
        painter->drawImage(target, image);
    } else {
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 1, Qt::DashLine));
        painter->drawRect(square.adjusted(0, 0, -1, -1));
        if (state == GridModel::TileState::NoPicture) {
            painter->setPen(text);
            painter->drawText(square, Qt::AlignCenter | Qt::TextSingleLine, tr("no picture"));
        }
    }
    painter->setPen(text);
    const QFontMetrics& metrics = option.fontMetrics;
    const QRect nameLine(cell.left() + Margin, square.bottom() + Margin, cell.width() - 2 * Margin, metrics.height());
    const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, nameLine.width());
    painter->drawText(nameLine, Qt::AlignHCenter | Qt::TextSingleLine, name);
    const QRect sizeLine = nameLine.translated(0, metrics.height());
    painter->drawText(sizeLine, Qt::AlignHCenter | Qt::TextSingleLine, index.data(GridModel::SizeClassRole).toString());
    painter->restore();
}

} // namespace lumidex
