#pragma once

#include <QDialog>

class QPlainTextEdit;

// "照片检查": the survey of the photo folder before the event, in the operator's window. Its
// text can be selected and copied whole (for HR, who mends the folder).
class PhotoReportForm : public QDialog
{
    Q_OBJECT
public:
    PhotoReportForm(const QString &summary, const QString &report, QWidget *parent = nullptr);
    QString reportText() const;

private:
    QPlainTextEdit *m_text = nullptr;
};
