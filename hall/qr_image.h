#pragma once

#include <QImage>
#include <QString>

namespace Hall {

// The QR code of `text`: one pixel per module, a quiet zone of four modules, dark on light.
// Scaled up for the stage with nearest-neighbour sampling, never smoothed. Null when the text
// does not fit in a QR code.
QImage qrImage(const QString &text);

} // namespace Hall
