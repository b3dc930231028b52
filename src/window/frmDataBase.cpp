// frmDataBase's layout and plumbing: every control in its place, the menu, what a screen reader
// says of them, message boxes and the window's font and icon. It calls no command: the events
// are wired in Events.cpp, and the commands live with their subsystems.
#include "frmDataBase.h"

#include "NamedComboBoxAccessible.h"
#include "Prompts.h"
#include "browse/SelectionListModel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <utility>

// The icon lives in this static library's resources, which the linker keeps only when asked.
static void InitWindowResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace lumidex {

namespace {

constexpr QKeyCombination OpenKey(Qt::ControlModifier, Qt::Key_O);
constexpr QKeyCombination ExitKey(Qt::ControlModifier, Qt::Key_X);
constexpr QKeyCombination QuitKey(Qt::ControlModifier, Qt::Key_Q);

// The layout is given in twips; the window shows it at 15 twips to the pixel.
struct Twips {
    int left, top, width, height;
};

constexpr int TwipsPerPixel = 15;
// Room a button's bevel and a frame's title inset take beside the caption, in pixels.
constexpr int CaptionMargin = 6;
constexpr Twips ClientArea{0, 0, 8280, 7275};

QRect ToPixels(Twips t)
{
    return {t.left / TwipsPerPixel, t.top / TwipsPerPixel, t.width / TwipsPerPixel, t.height / TwipsPerPixel};
}

template <typename W> W* Place(W* widget, const char* name, Twips geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(ToPixels(geometry));
    return widget;
}

QPushButton* Button(QWidget* container, const char* name, const char* caption, Twips geometry, bool enabled)
{
    auto* button = Place(new QPushButton(frmDataBase::tr(caption), container), name, geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setEnabled(enabled);
    return button;
}

QLabel* Label(QWidget* container, const char* name, const char* caption, Qt::Alignment alignment, Twips geometry)
{
    auto* label = Place(new QLabel(frmDataBase::tr(caption), container), name, geometry);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QGroupBox* Frame(QWidget* container, const char* name, const char* caption, Twips geometry)
{
    return Place(new QGroupBox(frmDataBase::tr(caption), container), name, geometry);
}

QLineEdit* TextBox(QWidget* container, const char* name, Twips geometry)
{
    return Place(new QLineEdit(container), name, geometry);
}

QListView* ListBox(QWidget* container, const char* name, Twips geometry)
{
    auto* list = Place(new QListView(container), name, geometry);
    list->setModel(new SelectionListModel(list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);  // rows of one height: the view lays out no row it does not show
    return list;
}

// Text boxes take Ctrl+X as Cut before the window's shortcuts see it; the menu's two keys must
// act wherever the focus is, so the boxes are told to let them pass.
class WindowKeysFirst final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeyCombination keys = static_cast<QKeyEvent*>(event)->keyCombination();
            if (keys == OpenKey || keys == ExitKey || keys == QuitKey) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The picture control speaks as a picture rather than as an anonymous pane.
QAccessibleInterface* PictureAccessible(const QString& className, QObject* object)
{
    if (object && object->isWidgetType() && className == QLatin1String(ImageBox::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

// The widest text a control shows on one line, without the access-key marker.
QString ShownCaption(const QString& caption)
{
    QString shown = caption;
    return shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// "MS Sans Serif" 8.25 pt where installed; otherwise a sans-serif of the same size with the
// closest widths (Liberation Sans has Arial's), made a pixel smaller at a time only while some
// caption would not fit its control.
QFont WindowFont(const QWidget& window)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setStyleHint(QFont::SansSerif);
    if (QFontInfo(font).family() != font.family())
        font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    const auto fits = [&window](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        for (const auto* button : window.findChildren<QPushButton*>())
            if (metrics.horizontalAdvance(ShownCaption(button->text())) > button->width() - CaptionMargin)
                return false;
        for (const auto* label : window.findChildren<QLabel*>())
            if (metrics.horizontalAdvance(label->text()) > label->width() || metrics.height() > label->height())
                return false;
        for (const auto* frame : window.findChildren<QGroupBox*>())
            if (metrics.horizontalAdvance(frame->title()) > frame->width() - 2 * CaptionMargin)
                return false;
        return true;
    };
    for (int pixels = QFontInfo(font).pixelSize(); pixels > 8 && !fits(font); --pixels)
        font.setPixelSize(pixels - 1);
    return font;
}

// The classic style draws a frame's title on its border line, as the layout expects: the
// controls placed just under a frame's top edge then sit inside the frame, not across its line.
void UseClassicStyle(QWidget& window)
{
    QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"));
    if (!classic)
        return;
    classic->setParent(&window);
    window.setStyle(classic);
    for (QWidget* child : window.findChildren<QWidget*>())
        child->setStyle(classic);
}

} // namespace

// Everything of the window but its events: name, caption, icon, controls, menu, what a screen
// reader says of them, style and font, and the keyboard focus.
void frmDataBase::LayOut()
{
    setObjectName(QStringLiteral("frmDataBase"));
    setWindowTitle(tr(WindowCaption));
    InitWindowResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/lumidex-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/lumidex-16.png"), QSize(16, 16));
    // The 32-pixel icon on a screen that doubles the window.
    icon.addFile(QStringLiteral(":/icons/lumidex-64.png"), QSize(64, 64));
    setWindowIcon(icon);

    // Before any box exists, since Qt keeps the first interface it makes for a control.
    QAccessible::installFactory(NamedComboBoxFactory);
    CreateControls();
    CreateMenu();
    DescribeControls();
    UseClassicStyle(*this);
    setFont(WindowFont(*this));
    ShowLongNames();
    // Nothing moves at run time: the client area keeps its size and the window cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FitToScreen();
    txtImageName->setFocus();
}

frmDataBase::~frmDataBase() = default;

void frmDataBase::CreateControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ToPixels(ClientArea).size());
    setCentralWidget(client);

    constexpr Qt::Alignment Centred = Qt::AlignHCenter;
    constexpr Qt::Alignment RightAligned = Qt::AlignRight;

    ImageBox1 = Place(new ImageBox(client), "ImageBox1", {5040, 0, 3075, 3075});
    ImageBox1->setFocusPolicy(Qt::StrongFocus);

    fraStoreToDatabase = Frame(client, "fraStoreToDatabase", QT_TR_NOOP("Store Image:"), {120, 2160, 4575, 735});
    lstThumbnailStoreSize = Place(new QComboBox(fraStoreToDatabase), "lstThumbnailStoreSize", {1800, 300, 1215, 315});
    lstThumbnailStoreSize->setEditable(true);
    lstThumbnailStoreSize->setInsertPolicy(QComboBox::NoInsert);
    lstThumbnailStoreSize->setCompleter(nullptr);
    for (int size = 60; size <= 200; size += 10)
        lstThumbnailStoreSize->addItem(QString::number(size), 0);
    lstThumbnailStoreSize->setCurrentText(QStringLiteral("100"));
    cmdSeletImage = Button(fraStoreToDatabase, "cmdSeletImage", QT_TR_NOOP("&Select Image"), {240, 300, 1215, 255}, false);
    cmdStore = Button(fraStoreToDatabase, "cmdStore", QT_TR_NOOP("&Store"), {3480, 300, 975, 255}, false);

    fraSelection = Frame(client, "fraSelection", QT_TR_NOOP("Record Selection:"), {120, 120, 4575, 1725});
    cmdDeleteAll = Button(fraSelection, "cmdDeleteAll", QT_TR_NOOP("&Delete All"), {2360, 1335, 2100, 255}, false);
    cmdMoveLast = Button(fraSelection, "cmdMoveLast", QT_TR_NOOP("&Last"), {3485, 1080, 975, 255}, false);
    cmdCompactDatabase = Button(fraSelection, "cmdCompactDatabase", QT_TR_NOOP("&Compact Database"), {1805, 120, 2655, 315}, false);
    cmdMoveFirst = Button(fraSelection, "cmdMoveFirst", QT_TR_NOOP("&First"), {120, 1080, 975, 255}, false);
    cmdMovePrevious = Button(fraSelection, "cmdMovePrevious", QT_TR_NOOP("&Previous"), {1240, 1080, 975, 255}, false);
    cmdMoveNext = Button(fraSelection, "cmdMoveNext", QT_TR_NOOP("&Next"), {2360, 1080, 975, 255}, false);
    cmdDelete = Button(fraSelection, "cmdDelete", QT_TR_NOOP("&Delete"), {1240, 1335, 975, 255}, false);
    lblMessage = Label(fraSelection, "lblMessage", "", Centred, {1805, 480, 2655, 495});
    lblCurrentTotalRecords = Label(fraSelection, "lblCurrentTotalRecords", "", Centred, {120, 480, 1575, 255});
    lblRecordsCount = Label(fraSelection, "lblRecordsCount", QT_TR_NOOP("Current/Total records"), Centred, {120, 240, 1545, 195});

    fraThumbnailInformation = Frame(client, "fraThumbnailInformation", QT_TR_NOOP("Thumbnail Information:"), {120, 4800, 8055, 2415});
    cmdExit = Button(fraThumbnailInformation, "cmdExit", QT_TR_NOOP("&Exit"), {6600, 1830, 1215, 495}, true);
    txtThumbnailDate = TextBox(fraThumbnailInformation, "txtThumbnailDate", {4080, 2040, 1200, 285});
    txtThumbnailSize = TextBox(fraThumbnailInformation, "txtThumbnailSize", {1560, 2040, 1200, 285});
    txtImageDate = TextBox(fraThumbnailInformation, "txtImageDate", {1560, 1680, 3720, 285});
    txtImageWidth = TextBox(fraThumbnailInformation, "txtImageWidth", {4080, 1320, 1200, 285});
    txtImageHeight = TextBox(fraThumbnailInformation, "txtImageHeight", {1560, 1320, 1200, 285});
    // Three lines high: a long path wraps instead of scrolling out of sight.
    txtImageName = Place(new QPlainTextEdit(fraThumbnailInformation), "txtImageName", {1575, 360, 6240, 855});
    txtImageName->setTabChangesFocus(true);
    lblImageWidth = Label(fraThumbnailInformation, "lblImageWidth", QT_TR_NOOP("Image Width:"), RightAligned, {2760, 1320, 1215, 195});
    lblThumbnailDate = Label(fraThumbnailInformation, "lblThumbnailDate", QT_TR_NOOP("Thumbnail Date:"), RightAligned, {2760, 2040, 1215, 255});
    lblImageDate = Label(fraThumbnailInformation, "lblImageDate", QT_TR_NOOP("Image Date:"), RightAligned, {240, 1680, 1215, 255});
    lblThumbnailSize = Label(fraThumbnailInformation, "lblThumbnailSize", QT_TR_NOOP("Thumbnail Size:"), RightAligned, {240, 2040, 1215, 255});
    lblImageHeight = Label(fraThumbnailInformation, "lblImageHeight", QT_TR_NOOP("Image Height:"), RightAligned, {240, 1320, 1215, 195});
    lblImageName = Label(fraThumbnailInformation, "lblImageName", QT_TR_NOOP("Image Name:"), RightAligned, {240, 360, 1215, 255});

    fraSelections = Frame(client, "fraSelections", "", {120, 3120, 8055, 1575});
    fraThumbnailSize = Frame(fraSelections, "fraThumbnailSize", QT_TR_NOOP("Thumbnail Size:"), {120, 120, 1455, 1335});
    cmdSizeFilter = Button(fraThumbnailSize, "cmdSizeFilter", QT_TR_NOOP("&Change Size"), {120, 960, 1215, 255}, false);
    lstThumbnailSize = ListBox(fraThumbnailSize, "lstThumbnailSize", {120, 240, 1215, 645});
    Frame1 = Frame(fraSelections, "Frame1", QT_TR_NOOP("Image Name:"), {1680, 120, 6255, 1335});
    lstImageName = ListBox(Frame1, "lstImageName", {120, 240, 6015, 645});
    cmdSelectImage = Button(Frame1, "cmdSelectImage", QT_TR_NOOP("&Select Image"), {120, 960, 1215, 255}, false);

    // Keyboard order of the controls that take the focus; labels and frames hold no place here.
    const std::initializer_list<QWidget*> tabOrder{
        txtImageName, txtImageHeight, txtImageWidth, txtImageDate, txtThumbnailSize, txtThumbnailDate,
        cmdDelete, cmdMoveNext, cmdMovePrevious, cmdMoveFirst, cmdSelectImage, lstImageName,
        lstThumbnailSize, cmdSizeFilter, cmdExit, cmdStore, cmdSeletImage, cmdCompactDatabase,
        cmdMoveLast, cmdDeleteAll, lstThumbnailStoreSize, ImageBox1};
    for (auto it = tabOrder.begin(); it + 1 != tabOrder.end(); ++it)
        setTabOrder(*it, *(it + 1));

    auto* keysFirst = new WindowKeysFirst(this);
    for (QWidget* box : {static_cast<QWidget*>(txtImageName), static_cast<QWidget*>(txtImageHeight),
                         static_cast<QWidget*>(txtImageWidth), static_cast<QWidget*>(txtImageDate),
                         static_cast<QWidget*>(txtThumbnailSize), static_cast<QWidget*>(txtThumbnailDate),
                         static_cast<QWidget*>(lstThumbnailStoreSize),
                         static_cast<QWidget*>(lstThumbnailStoreSize->lineEdit())})
        box->installEventFilter(keysFirst);
}

// What a screen reader speaks for each control, without a change to any text a person sees: a
// text box by the label beside it, a list by its frame, and the two status labels, whose text
// changes, by what they show.
void frmDataBase::DescribeControls()
{
    const std::pair<QLabel*, QWidget*> labelled[] = {
        {lblImageName, txtImageName},         {lblImageHeight, txtImageHeight},     {lblImageWidth, txtImageWidth},
        {lblImageDate, txtImageDate},         {lblThumbnailSize, txtThumbnailSize}, {lblThumbnailDate, txtThumbnailDate}};
    for (const auto& [label, box] : labelled)
        label->setBuddy(box);
    lstThumbnailSize->setAccessibleName(fraThumbnailSize->title());
    lstImageName->setAccessibleName(Frame1->title());
    // The size box says what it is for, its text being its value; its frame labels it.
    lstThumbnailStoreSize->setAccessibleName(tr("Thumbnail size to store"));
    lblCurrentTotalRecords->setAccessibleDescription(lblRecordsCount->text());
    lblMessage->setAccessibleDescription(tr("Database size"));
    // Two buttons share the caption "Select Image"; their descriptions tell them apart.
    cmdSeletImage->setAccessibleDescription(tr("Choose the picture to store"));
    cmdSelectImage->setAccessibleDescription(tr("Show only the records of the chosen image name"));

    QAccessible::installFactory(PictureAccessible);
    ImageBox1->setAccessibleName(tr("Picture"));
    // The record's name is written after its picture, so both changes describe the picture anew.
    connect(ImageBox1, &ImageBox::PictureChanged, this, &frmDataBase::DescribePicture);
    connect(txtImageName, &QPlainTextEdit::textChanged, this, &frmDataBase::DescribePicture);
    DescribePicture();
}

// What the picture control shows, as a screen reader says it: a picture chosen for storing by
// its file's name and size, a record's thumbnail by the record's name and the thumbnail's size.
void frmDataBase::DescribePicture()
{
    const QImage shown = ImageBox1->DisplayedPicture();
    QString description = tr("no picture");
    if (ImageBox1->Source())
        description = tr("%1, %2 x %3 pixels")
                          .arg(ImageBox1->Source()->Path(), QString::number(ImageBox1->PixelWidth()),
                               QString::number(ImageBox1->PixelHeight()));
    else if (!shown.isNull())
        description = tr("%1, %2 x %3 pixels")
                          .arg(txtImageName->toPlainText(), QString::number(shown.width()), QString::number(shown.height()));
    ImageBox1->setAccessibleDescription(description);
}

void frmDataBase::CreateMenu()
{
    QMenu* mnuFile = menuBar()->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    mnuFileOpen = mnuFile->addAction(tr("&Open"));
    mnuFileOpen->setObjectName(QStringLiteral("mnuFileOpen"));
    mnuFileOpen->setShortcut(QKeySequence(OpenKey));
    mnuFileOpenServer = mnuFile->addAction(tr("Open &Server Catalogue..."));
    mnuFileOpenServer->setObjectName(QStringLiteral("mnuFileOpenServer"));
    mnuFileRefresh = mnuFile->addAction(tr("&Refresh"));
    mnuFileRefresh->setObjectName(QStringLiteral("mnuFileRefresh"));
    mnuFileRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    CreateFileExtras(mnuFile);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFileSep"));
    mnuFileExie = mnuFile->addAction(tr("&Exit"));
    mnuFileExie->setObjectName(QStringLiteral("mnuFileExie"));
    // Ctrl+Q, the desktop's quit key, too; the menu shows the first.
    mnuFileExie->setShortcuts({QKeySequence(ExitKey), QKeySequence(QuitKey)});
    CreateEditMenu();
    QMenu* mnuView = menuBar()->addMenu(tr("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuView->menuAction()->setObjectName(QStringLiteral("mnuView"));
    mnuViewGrid = mnuView->addAction(tr("Thumbnail &Grid"));
    mnuViewGrid->setObjectName(QStringLiteral("mnuViewGrid"));
    mnuViewGrid->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    mnuAbout = menuBar()->addAction(tr("About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
}

void frmDataBase::ShowFailure(const QString& description)
{
    MsgBox(description);
}

void frmDataBase::MsgBox(const QString& text, const QString& caption, MessageIcon icon)
{
    m_prompts.MsgBox(this, text, caption, icon);
}

void frmDataBase::EnableAllCommandButtons()
{
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setEnabled(true);
}

SelectionListModel& frmDataBase::Model(QListView& list)
{
    return *static_cast<SelectionListModel*>(list.model());
}

void frmDataBase::YieldToWindowSystem()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmDataBase::WhileServerWaits(bool waiting)
{
    if (!waiting) {
        m_serverWait.reset();
        if (std::exchange(m_closeAfterWait, false))
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (!m_serverWait)
        m_serverWait.emplace();
    for (QListView* list : {lstImageName, lstThumbnailSize})
        Model(*list).Hold(true);
    YieldToWindowSystem();
    for (QListView* list : {lstImageName, lstThumbnailSize})
        Model(*list).Hold(false);
}

} // namespace lumidex
