#pragma once

#include <QImage>
#include <QStringList>

#include "platform/gui/picture_box.h"

class QWidget;

// The stage's caption frame as the drawing routine makes it whole, on surfaces of the stage's own
// size, background and font: what the frames the stage composes are compared with.
class ReferenceCaption
{
public:
    explicit ReferenceCaption(const QWidget &stage);

    // The frame of `lines` at `position`, in the stage's colours.
    QImage frame(const QStringList &lines, qint32 position);

private:
    PictureBox m_back{QStringLiteral("back")};
    PictureBox m_work{QStringLiteral("work")};
    PictureBox m_show{QStringLiteral("show")};
};
