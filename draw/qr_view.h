#pragma once

#include <QImage>
#include <QWidget>

// A QR code as large as its box allows, each module a whole number of pixels, on white: sharp
// edges a phone reads from the back of the hall, never a blurred scaling.
class QrView : public QWidget
{
    Q_OBJECT
public:
    explicit QrView(QWidget *parent = nullptr);
    // One pixel a module, its quiet zone included.
    void setCode(const QImage &code);
    const QImage &code() const { return m_code; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_code;
};
