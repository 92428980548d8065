#include "hall/qr_image.h"

#include <qrcodegen.hpp>

#include <stdexcept>

namespace Hall {

namespace {
constexpr int kQuietZone = 4;
}

QImage qrImage(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    try {
        // Medium error correction: a projected code survives glare and a partial view.
        const qrcodegen::QrCode code =
            qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int size = code.getSize();
        QImage image(size + 2 * kQuietZone, size + 2 * kQuietZone, QImage::Format_Mono);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        image.fill(0);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (code.getModule(x, y))
                    image.setPixel(x + kQuietZone, y + kQuietZone, 1);
            }
        }
        // Painted and scaled like any picture of the stage.
        return image.convertToFormat(QImage::Format_RGB32);
    } catch (const std::length_error &) {
        return {};
    }
}

} // namespace Hall
