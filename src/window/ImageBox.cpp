// The picture control: holds the source of the last picture file loaded and the picture it
// shows (the source fitted into the control, a thumbnail scaled from the source, or stored
// thumbnail bytes), and paints that picture centred, never enlarged.
#include "ImageBox.h"

#include "ImageError.h"

#include <QPainter>

#include <new>

namespace lumidex {
namespace {

constexpr int kControlSide = 205;

} // namespace

ImageBox::ImageBox(QWidget* parent) : QWidget(parent)
{
    resize(sizeHint());
}

QSize ImageBox::sizeHint() const
{
    return {kControlSide, kControlSide};
}

bool ImageBox::LoadFile(const QString& path, qint16 /*options*/)
{
    m_errorText.clear();
    if (path.isEmpty()) {
        SetDisplayedPicture(QImage());
        return true;
    }
    try {
        PictureSource source = PictureSource::Load(path);
        m_picture = source.FittedInto(size() * devicePixelRatio());
        m_source = std::move(source);
        update();
        emit PictureChanged();
        return true;
    } catch (const ImageError& error) {
        m_errorText = error.Description();
    } catch (const std::bad_alloc&) {
        m_errorText = tr("The picture '%1' cannot be loaded: there is not enough memory.").arg(path);
    }
    return false;
}

int ImageBox::PixelWidth() const
{
    return m_source ? m_source->PixelSize().width() : 0;
}

int ImageBox::PixelHeight() const
{
    return m_source ? m_source->PixelSize().height() : 0;
}

void ImageBox::ResizeImage(qint16 width, qint16 height, bool keepAspect, bool /*reserved*/, qint32 /*options*/)
{
    if (!m_source)
        throw ImageError(ImageErrorNumber::NoPicture, tr("There is no picture to scale: no picture file is loaded."));
    m_picture = m_source->ScaledWithin(QSize(width, height), keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    update();
    emit PictureChanged();
}

void ImageBox::LoadBytes(const QByteArray& bytes, qint16 /*options*/)
{
    // A thumbnail that cannot be shown must not leave the previous record's picture on show.
    m_source.reset();
    m_picture = QImage();
    update();
    emit PictureChanged();
    m_picture = DecodeThumbnail(bytes);
    emit PictureChanged();
}

QByteArray ImageBox::SaveBytes(qint32 /*format*/) const
{
    if (m_picture.isNull())
        throw ImageError(ImageErrorNumber::NoPicture, tr("There is no picture to store."));
    return EncodeThumbnail(m_picture);
}

void ImageBox::SetDisplayedPicture(const QImage& picture)
{
    m_source.reset();
    m_picture = picture;
    update();
    emit PictureChanged();
}

void ImageBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (m_picture.isNull())
        return;
    // One picture pixel to one screen pixel at most, also where the screen scales the window:
    // the place is worked out in the screen's pixels, then given in the box's units.
    const qreal ratio = devicePixelRatioF();
    const QSize area = (QSizeF(size()) * ratio).toSize();
    const QSize shown = m_picture.width() <= area.width() && m_picture.height() <= area.height()
                            ? m_picture.size()
                            : m_picture.size().scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QPointF corner((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2);
    const QRectF target(corner / ratio, QSizeF(shown) / ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

} // namespace lumidex
