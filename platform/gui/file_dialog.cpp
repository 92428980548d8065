/*
 * Holds the real file dialogs and the slot for a replacement: current() answers with the installed
 * service when there is one, otherwise with a single real one built on first use.
 */
#include "platform/gui/file_dialog.h"

#include <QFileDialog>

namespace {

class RealFileDialog : public FileDialogService
{
public:
    QString openFileName(const Request &request) override
    {
        QFileDialog dialog(nullptr, request.title, request.startDirectory, request.filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Read-only: the dialog's file list allows no renaming or deleting.
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        // A cancel, or an accepted dialog with no selection, gives the empty text.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }

    QString existingDirectory(const Request &request) override
    {
        QFileDialog dialog(nullptr, request.title, request.startDirectory);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }
};

FileDialogService *installed = nullptr;

} // namespace

FileDialogService &FileDialogService::current()
{
    static RealFileDialog real;
    return installed ? *installed : real;
}

void FileDialogService::install(FileDialogService *service)
{
    // nullptr brings back the real dialogs; the caller keeps ownership.
    installed = service;
}
