// The picture control ImageBox1: loads a picture file, reports its size, scales it to a size
// class, gives its bytes for storing, shows stored bytes, and paints its picture centred in its
// square, never enlarged beyond the picture's own pixels (the screen's pixels, on a screen that
// scales the window).
#pragma once

#include "PictureSource.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace lumidex {

class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // True when the picture loaded; false with ErrorText() set (which file, and why). The empty
    // path blanks the picture and returns true.
    bool LoadFile(const QString& path, qint16 options = 0);
    int PixelWidth() const;
    int PixelHeight() const;
    void SetPreLoadFlag(bool flag) { m_preLoadFlag = flag; }
    bool PreLoadFlag() const { return m_preLoadFlag; }
    QString ErrorText() const { return m_errorText; }

    // Scales the held picture, from its source, to fit within width x height. Throws ImageError
    // without a held picture.
    void ResizeImage(qint16 width, qint16 height, bool keepAspect = true, bool reserved = false, qint32 options = 0);

    // Shows stored thumbnail bytes, which become the held picture (the source is dropped); throws
    // ImageError for bytes that cannot be decoded, and then shows no picture.
    void LoadBytes(const QByteArray& bytes, qint16 options = 0);
    // The held picture as a stored thumbnail's bytes; throws ImageError without one.
    QByteArray SaveBytes(qint32 format = 4) const;

    // The given picture becomes the held one (the source is dropped); an empty picture clears.
    void SetDisplayedPicture(const QImage& picture);
    QImage DisplayedPicture() const { return m_picture; }

    // The source of the last successful LoadFile, if any.
    const std::optional<PictureSource>& Source() const { return m_source; }

signals:
    // The picture on show changed, or went.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PictureSource> m_source;
    QImage m_picture;
    QString m_errorText;
    bool m_preLoadFlag = false;
};

} // namespace lumidex
