/*
 * Copies the stage's three caption surfaces, found by object name, into its own: the background
 * image and size, the work surface's size and font, and the display's size. frame then draws on
 * these surfaces and returns a copy of the display.
 */
#include "support/reference_caption.h"

#include <QWidget>

#include "effects/scroll_caption.h"

ReferenceCaption::ReferenceCaption(const QWidget &stage)
{
    const auto *display = stage.findChild<PictureBox *>(QStringLiteral("移动图1"));
    const auto *work = stage.findChild<PictureBox *>(QStringLiteral("移动图2"));
    const auto *back = stage.findChild<PictureBox *>(QStringLiteral("移动图3"));
    m_back.setPicture(back->image());
    m_back.resize(back->size());
    m_work.resize(work->size());
    m_work.setFont(work->font());
    m_show.resize(display->size());
}

QImage ReferenceCaption::frame(const QStringList &lines, qint32 position)
{
    ScrollCaption::DrawScrollText(lines, m_back, m_work, m_show, 0x00C0FFFF, 0x000080FF, position,
                                  1, 2);
    return m_show.image().copy();
}
