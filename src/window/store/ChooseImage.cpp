// Select Image: the person picks a picture file; it is loaded into the picture control, measured
// and scaled to the size class in the store-size box, and remembered as the picture Store will
// write. Nothing is written to the catalogue here. A picture that cannot be loaded leaves nothing
// chosen; Cancel leaves the earlier choice as it was.
#include "frmDataBase.h"
#include "ThumbnailRules.h"

#include <QComboBox>
#include <QLocale>

#include <limits>

namespace lumidex {

namespace {

// The formats the picture control reads, then everything, for the pictures a person keeps
// under unusual extensions.
constexpr auto PictureFilter = QT_TRANSLATE_NOOP(
    "lumidex::frmDataBase",
    "Pictures (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp)|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp"
    "|All Files (*)|*");

bool FitsInt16(int pixels) { return pixels <= std::numeric_limits<qint16>::max(); }

} // namespace

void frmDataBase::cmdSeletImage_Click()
{
    try {
        cdlOpenFile.CancelError = true;
        cdlOpenFile.Filter = tr(PictureFilter);
        cdlOpenFile.ShowOpen();
        const QString path = cdlOpenFile.FileName;

        ImageBox1->SetPreLoadFlag(false);
        if (!ImageBox1->LoadFile(path, 0)) {
            // The person meant to replace the earlier picture: nothing stays chosen, and nothing
            // stays on show that Store could write unseen.
            m_chosenPicture.reset();
            ImageBox1->SetDisplayedPicture(QImage());
            MsgBox(ImageBox1->ErrorText());
            return;
        }
        m_chosenPicture = ImageBox1->Source();

        // A dimension beyond the catalogue's 16-bit columns ends the command: the picture stays
        // loaded but is neither measured further nor scaled, and Store refuses it by name.
        const int height = ImageBox1->PixelHeight();
        if (!FitsInt16(height))
            return;
        iImageHeight = static_cast<qint16>(height);
        const int width = ImageBox1->PixelWidth();
        if (!FitsInt16(width))
            return;
        iImageWidth = static_cast<qint16>(width);

        const std::optional<qint16> sizeAcross = SizeClassFromText(lstThumbnailStoreSize->currentText(), QLocale());
        const std::optional<qint16> sizeDown = SizeClassFromText(lstThumbnailStoreSize->currentText(), QLocale());
        if (!sizeAcross || !sizeDown)
            return;
        ImageBox1->ResizeImage(*sizeAcross, *sizeDown, true, false, 0);
    } catch (const Error&) {
        // Cancel in the dialog, or a picture the control cannot scale: the command ends quietly
        // and what it did so far stays. Store reads the size again and reports any problem then.
    }
}

} // namespace lumidex
