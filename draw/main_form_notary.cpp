// The draw anyone can recompute: the 承诺码 on stage, the hall's public numbers, the reveal.
#include <QKeyEvent>
#include <QLabel>

#include "draw/main_form.h"
#include "platform/gui/look.h"
#include "platform/gui/message_box.h"

namespace {
const QString kPublicNumbersClosed =
    QStringLiteral("抽奖机已经启动，现场公证数字已经固定在抽奖中，不能再修改。");
}

void MainForm::buildNotaryControls()
{
    // Below the start-up caption's box, where the record's code stands after the first prize:
    // photographed by the hall before the unlock. (Under the titles it would touch the activity's
    // name at the stage's usual proportions.)
    m_commitment = new QLabel(this);
    m_commitment->setObjectName(QStringLiteral("承诺码"));
    m_commitment->setGeometry(Look::twipsRect(90, 8070, 14370, 600));
    m_commitment->setFont(Look::font(Look::Face::SongTi, 16, true));
    m_commitment->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Yellow as the company's title, legible on the red background from the back of the hall.
    m_commitment->setStyleSheet(QStringLiteral("color: #FFFF00; background: transparent;"));
    m_commitment->setVisible(false);
}

void MainForm::keyPressEvent(QKeyEvent *event)
{
    // F3: 现场公证数字, for the operator of a stage without a console.
    if (event->key() == Qt::Key_F3 && !event->isAutoRepeat()) {
        openPublicNumbers();
        return;
    }
    // F2: 签到与遥控, likewise.
    if (event->key() == Qt::Key_F2 && !event->isAutoRepeat()) {
        emit checkInWindowRequested();
        return;
    }
    // F5: 照片文件夹, likewise.
    if (event->key() == Qt::Key_F5 && !event->isAutoRepeat()) {
        choosePhotoFolder();
        return;
    }
    // F4: 临时加奖, likewise.
    if (event->key() == Qt::Key_F4 && !event->isAutoRepeat()) {
        openAddedLevel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainForm::showCommitment()
{
    const QString code = m_event->commitmentCode();
    m_commitment->setText(QStringLiteral("承诺码：") + code);
    m_commitment->setVisible(!code.isEmpty() && m_event->seed.isEmpty());
    m_commitment->raise(); // above the start-up caption's box
}

void MainForm::openPublicNumbers()
{
    if (!m_event->publicNumbersOpen()) {
        // Every round drawn, F3 is 结束并公开密钥 for a stage without a console.
        if (m_event->canEndAndReveal() &&
            showMessage(QStringLiteral("结束抽奖并公开抽奖密钥吗？之后不能再补抽。"),
                        QStringLiteral("结束并公开密钥"), MessageBoxService::Icon::None,
                        MessageBoxService::Buttons::OkCancel) == MessageBoxService::Answer::Ok) {
            m_event->endAndReveal();
            showRecordCode(); // the code the hall photographs includes the reveal
        }
        return;
    }
    // A closed window is made anew, showing the numbers as they now stand.
    if (m_publicNumbers && m_publicNumbers->isHidden())
        delete m_publicNumbers.data();
    if (!m_publicNumbers) {
        m_publicNumbers = new PublicNumbersForm(m_event->publicNumbers, this);
        connect(m_publicNumbers, &PublicNumbersForm::confirmed, this, [this](const QString &text) {
            // The draw's numbers are fixed at the unlock: a late confirm is a closed step, not
            // a fault of the disk.
            if (!m_event->publicNumbersOpen()) {
                showMessage(kPublicNumbersClosed);
                return;
            }
            if (!m_event->setPublicNumbers(text))
                showMessage(QStringLiteral("现场公证数字无法写入抽奖记录，请检查磁盘后重新输入。"));
        });
    }
    m_publicNumbers->showForward();
}

void MainForm::closePublicNumbers()
{
    if (!m_publicNumbers || m_publicNumbers->isHidden())
        return;
    const QString typed = m_publicNumbers->typed().trimmed();
    m_publicNumbers->close();
    // What the operator typed and did not confirm is not in the draw: the console says so.
    if (typed != m_event->publicNumbers)
        m_event->appendLog(QStringLiteral("抽奖机已启动，现场公证数字窗口已关闭；未确认的输入"
                                          "“%1”没有计入抽奖。")
                               .arg(typed));
}

void MainForm::revealIfFinished()
{
    m_event->revealIfFinished();
    showRecordCode(); // the code the hall photographs includes the reveal
}
