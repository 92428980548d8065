// A prize level's picture on the stage: beside the names from the level's roll on, sized by the
// stage, never over a name. Without pictures nothing of this shows.
#include <QLabel>

#include "draw/main_form.h"
#include "event/prize_levels.h"
#include "photos/photo_image.h"
#include "settings/prize_pictures.h"

namespace {
constexpr int kShareOfWidth = 5; // the picture takes a fifth of the names' area, at its left
}

void MainForm::showPrizePicture(int flag)
{
    const QString name = m_event->plan().picture(flag);
    if (name.isEmpty()) {
        hidePrizePicture();
        return;
    }
    if (!m_prizePicture) {
        m_prizePicture = new QLabel(this);
        m_prizePicture->setObjectName(QStringLiteral("prizePicture"));
        m_prizePicture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_prizePicture->setAlignment(Qt::AlignCenter);
    }
    m_prizePicturePath = PrizePictures::pathOf(mstrPath, name);
    updateStageArea();
}

void MainForm::hidePrizePicture()
{
    if (m_prizePicturePath.isEmpty())
        return;
    m_prizePicturePath.clear();
    updateStageArea();
}

void MainForm::placePrizePicture(QRect &namesArea)
{
    if (!m_prizePicture)
        return;
    if (m_prizePicturePath.isEmpty()) {
        m_prizePicture->hide();
        return;
    }
    const int width = namesArea.width() / kShareOfWidth;
    const QRect box(namesArea.topLeft(), QSize(width, std::min(namesArea.height(), width * 4 / 3)));
    const QString key = m_prizePicturePath + u'|' + QString::number(box.width()) + u'x' +
                        QString::number(box.height());
    if (key != m_prizePictureKey) {
        const QImage picture = PhotoImage::decodeToFit(m_prizePicturePath, box.size());
        m_prizePicture->setPixmap(QPixmap::fromImage(picture));
        m_prizePictureKey = key;
    }
    if (m_prizePicture->pixmap().isNull()) {
        m_prizePicture->hide(); // unreadable since chosen: the names keep the whole stage
        return;
    }
    m_prizePicture->setGeometry(box);
    m_prizePicture->show();
    m_prizePicture->raise();
    // The names keep a column's gap clear of the picture.
    namesArea.setLeft(box.right() + 1 + box.width() / 8);
}

void MainForm::namePrizePictures(const PrizePlan &plan)
{
    QList<Workbook::PrizePicture> pictures;
    // The three first, as the sheet has always listed them, then the further levels.
    QList<int> levels = {1, 2, 3};
    for (const Record::ExtraLevel &extra : plan.extras)
        levels.append(extra.number);
    for (int flag : levels) {
        if (!plan.picture(flag).isEmpty())
            pictures.append({plan.levelName(flag), plan.prize(flag), plan.picture(flag)});
    }
    m_record.setPrizePictures(pictures);
}
