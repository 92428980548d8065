/*
 * A QLabel that sets its object name and word wrapping, then paints its own text with QTextLayout,
 * placing each line a fixed pitch below the one before.
 */
#include "dialogs/note_label.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>

NoteLabel::NoteLabel(const QString &name, const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(name);
    setWordWrap(true);
}

void NoteLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextLayout layout(text(), font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // For example, a 16-pixel font puts lines at 0, 17, 34 and so on, whatever the face's own line
    // spacing. Lines break at word boundaries, or anywhere if they must, within the widget's
    // width.
    const double pitch = QFontInfo(font()).pixelSize() + 1;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += pitch;
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}
