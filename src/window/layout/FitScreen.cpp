// The form on any screen, and long names on it. At a scale where the fixed form is larger than
// the screen's free area (twice the size on a 1000-pixel-high screen, say), it sits in a scroll
// area that fits, so that every control, Exit included, can still be reached, by the scroll bars
// or as Tab moves the focus; where it fits, nothing changes. The name list elides a long path in
// the middle, so that the file name stays in sight, and shows the whole path as its tooltip; the
// Image Name box shows whole lines only and scrolls for the rest.
#include "frmDataBase.h"

#include <QGuiApplication>
#include <QLayout>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace lumidex {

void frmDataBase::FitToScreen()
{
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn)
        return;
    // The window manager's title bar comes on top of the window's own size.
    const QSize room = shownOn->availableGeometry().size()
                       - QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QSize needed = sizeHint();
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return;
    QWidget* client = takeCentralWidget();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("clientScroll"));
    scroll->setStyle(style());
    scroll->setWidget(client);
    setCentralWidget(scroll);
    const int frame = 2 * scroll->frameWidth();
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const QSize whole = client->size() + QSize(frame + bar, frame + bar);
    const QSize menu(0, menuBar()->sizeHint().height());
    scroll->setFixedSize(whole.boundedTo(room - menu));
}

void frmDataBase::ShowLongNames()
{
    lstImageName->setTextElideMode(Qt::ElideMiddle);
    // The box is three lines high; the part of a line below the last whole one stays empty, so
    // that no line shows cut in half, and the scroll bar reaches the lines beyond.
    const int line = txtImageName->fontMetrics().lineSpacing();
    const int inside = txtImageName->height() - 2 * txtImageName->frameWidth()
                       - 2 * int(txtImageName->document()->documentMargin());
    if (line > 0 && inside > line)
        txtImageName->setContentsMargins(0, 0, 0, inside % line);
}

} // namespace lumidex
