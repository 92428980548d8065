/*
 * Draws a QR image scaled by a whole number of pixels per module, centred on a white square as
 * large as the widget's shorter side.
 */
#include "draw/qr_view.h"

#include <QPainter>

QrView::QrView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void QrView::setCode(const QImage &code)
{
    m_code = code;
    update();
}

void QrView::paintEvent(QPaintEvent *)
{
    if (m_code.isNull())
        return;
    QPainter painter(this);
    const int side = std::min(width(), height());
    // For example, a side of 300 with a 29-module code gives a module of 10, so the code is drawn
    // 290 wide, 5 pixels in from each edge.
    const int module = std::max(1, side / std::max(1, m_code.width()));
    const int drawn = module * m_code.width();
    const QRect target((width() - drawn) / 2, (height() - drawn) / 2, drawn, drawn);
    // The light background under the whole box keeps the quiet zone, whatever the rounding.
    painter.fillRect(QRect((width() - side) / 2, (height() - side) / 2, side, side), Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, m_code);
}
