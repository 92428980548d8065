// The scrolling caption's driver and the blinking titles.
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "draw/main_form.h"
#include "effects/blink.h"
#include "effects/caption_photos.h"
#include "effects/scroll_caption.h"
#include "platform/gui/auto_size_label.h"
#include "platform/gui/look.h"
#include "platform/gui/picture_box.h"
#include "platform/interval_timer.h"
#include "platform/numeric_text.h"

namespace {

constexpr quint32 kCaptionBottomColor = 0x00C0FFFF; // pale yellow
constexpr quint32 kCaptionTopColor = 0x000080FF;    // orange

void blink(QWidget *label, quint32 first, quint32 second)
{
    QPalette palette = label->palette();
    const quint32 current = Look::toBgr(palette.color(QPalette::WindowText));
    palette.setColor(QPalette::WindowText, Look::bgr(Blink::nextColor(current, first, second)));
    label->setPalette(palette);
}

} // namespace

void MainForm::InitScrollText()
{
    移动图3->setVisible(false);
    移动图2->setVisible(false);
    移动图1->setVisible(true);
    mlngScrollPos = qint32(NumericText::roundHalfEven(移动图1->scaleHeight()));
    m_captionHeight = mlngScrollPos;
}

void MainForm::scrollRosterLines(const QStringList &lines)
{
    // The hall reads the people of this draw, not the list the program came with: a new pass
    // begins at the bottom with the loaded roster's lines.
    mstrScrollText = lines;
    if (m_captionPhotos)
        m_captionPhotos->clear(); // no winner's photo beside a roster's line
    if (!m_unlocked && timScrollText->isEnabled())
        InitScrollText();
}

void MainForm::StartScrollText(qint16 nInterval)
{
    timScrollText->setInterval(nInterval);
    timScrollText->setEnabled(true);
    m_captionLastTickNs = -1; // a new pass's clock starts at its first tick
}

void MainForm::timScrollText_Timer()
{
    if (!m_captionClock.isValid())
        m_captionClock.start();
    captionTick(timScrollText->isTicking() ? m_captionClock.nsecsElapsed() : -1);
}

void MainForm::captionTick(qint64 elapsedNs)
{
    // A pause longer than this (the timer stopped, the machine asleep) is not caught up.
    constexpr qint64 kPauseNs = 1000000000;
    int step = 1;
    const qint64 interval = timScrollText->interval();
    if (elapsedNs < 0 || m_captionLastTickNs < 0 || interval <= 0 ||
        elapsedNs - m_captionLastTickNs > kPauseNs || elapsedNs < m_captionLastTickNs) {
        m_captionOwed = 0;
    } else {
        m_captionOwed += double(elapsedNs - m_captionLastTickNs) / double(interval * 1000000);
        step = std::max(1, int(std::floor(m_captionOwed)));
        // Ticks that come early lead the clock by a pixel at most.
        m_captionOwed = std::max(-1.0, m_captionOwed - step);
    }
    m_captionLastTickNs = elapsedNs;

    // The frame for the newest position is drawn at the next screen refresh, so ticks between
    // two refreshes draw nothing.
    const bool running = ScrollCaption::PassGoesOn(mstrScrollText, *移动图2, mlngScrollPos);
    m_captionFramePosition = mlngScrollPos;
    m_captionFramePending = true;
    if (!m_captionFrames->isActive()) {
        const QScreen *stage = screen();
        const double rate = stage && stage->refreshRate() > 1.0 ? stage->refreshRate() : 60.0;
        m_captionFrames->start(std::max(1, int(std::lround(1000.0 / rate))));
    }
    mlngScrollPos -= step;
    if (!running) {
        m_firstPass = false;
        InitScrollText();
        StartScrollText(10);
    }
}

void MainForm::composeCaptionFrame()
{
    if (!m_captionFramePending) {
        m_captionFrames->stop(); // the caption stands still: no refresh until it moves again
        return;
    }
    m_captionFramePending = false;
    // Align 2 (centred) places every line by its own width, so the frame depends on its
    // position alone, whichever ticks were not drawn. Only what the lines covered is shown again.
    const QRect changed =
        m_captionFrame.compose(mstrScrollText, *移动图3, *移动图2, *移动图1, kCaptionBottomColor,
                               kCaptionTopColor, m_captionFramePosition, 1, m_captionPhotos);
    if (!changed.isEmpty())
        移动图1->refresh(changed);
}

void MainForm::Timer2_Timer()
{
    blink(Label4, Blink::kMagenta, Blink::kGold);
}

void MainForm::Timer3_Timer()
{
    blink(Label9, Blink::kGreen, Blink::kGold);
}
