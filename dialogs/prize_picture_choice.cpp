/*
 * Lets the operator pick a prize picture. A file dialog opens in the program directory.
 * PhotoImage's check refuses an unusable file and shows its reason, and PrizePictures::copyIn
 * copies an accepted file into the program directory. Cancelling, a refusal and a failed copy each
 * return an empty name.
 */
#include "dialogs/prize_picture_choice.h"

#include <QFileInfo>

#include "photos/photo_image.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "platform/program_directory.h"
#include "settings/prize_pictures.h"

namespace PrizePictureChoice {

QString choose()
{
    FileDialogService::Request request;
    request.startDirectory = ProgramDirectory::path();
    request.filter = QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.webp)");
    const QString chosen = FileDialogService::current().openFileName(request);
    if (chosen.isEmpty())
        return QString();
    const QString why = PhotoImage::whyUnreadable(chosen, QFileInfo(chosen).size());
    if (!why.isEmpty()) {
        showMessage(QStringLiteral("这张图片不能使用：") + chosen + QStringLiteral("\n") + why);
        return QString();
    }
    QString error;
    const QString name = PrizePictures::copyIn(chosen, ProgramDirectory::path(), &error);
    if (name.isEmpty())
        showMessage(error);
    return name;
}

} // namespace PrizePictureChoice
