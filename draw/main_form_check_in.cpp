// 签到 on the stage: the QR code of the check-in page, its address and how many have checked in,
// from the moment check-in opens until the unlock.
#include <QKeyEvent>
#include <QLabel>

#include "draw/main_form.h"
#include "draw/qr_view.h"
#include "platform/gui/look.h"

void MainForm::buildCheckInControls()
{
    // On the left, below the titles, clear of the roster's list and of the button column on the
    // right; a third of the stage's height, so that a phone reads it from the back of the hall.
    m_checkInQr = new QrView(this);
    m_checkInQr->setObjectName(QStringLiteral("签到二维码"));
    m_checkInQr->setGeometry(Look::twipsRect(240, 2600, 3840, 3840));
    m_checkInQr->setVisible(false);
    m_checkInText = new QLabel(this);
    m_checkInText->setObjectName(QStringLiteral("签到人数"));
    m_checkInText->setGeometry(Look::twipsRect(0, 6500, 4300, 900));
    m_checkInText->setFont(Look::font(Look::Face::SongTi, 14, true));
    m_checkInText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_checkInText->setStyleSheet(QStringLiteral("color: #FFFF00; background: transparent;"));
    m_checkInText->setVisible(false);
    connect(m_event, &DrawEvent::checkInsChanged, this, &MainForm::showCheckInCount);
}

void MainForm::showCheckIn(const QImage &code, const QString &address)
{
    m_checkInAddress = address;
    m_checkInQr->setCode(code);
    m_checkInOnStage = true;
    showCheckInCount();
}

void MainForm::hideCheckIn()
{
    m_checkInOnStage = false;
    showCheckInCount();
}

void MainForm::showCheckInCount()
{
    const bool shown = m_checkInOnStage && !m_unlocked;
    // Before the roster is read nobody can be found: the hall is told to wait.
    m_checkInText->setText(m_checkInAddress + u'\n' +
                           (m_event->checkIns.rosterSize() == 0
                                ? QStringLiteral("读取名单后即可签到")
                                : m_event->checkIns.countLine()));
    m_checkInQr->setVisible(shown);
    m_checkInText->setVisible(shown);
    if (shown) {
        m_checkInQr->raise();
        m_checkInText->raise();
    }
}
