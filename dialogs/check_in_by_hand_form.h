#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

// 代签到: the operator checks in a guest without a phone, by the same 工号 and 姓名 a phone
// would give. Thin: the answer comes from the event.
class CheckInByHandForm : public QDialog
{
    Q_OBJECT
public:
    using CheckIn = std::function<QString(const QString &id, const QString &name)>;
    CheckInByHandForm(CheckIn checkIn, QWidget *parent = nullptr);

private:
    void submit();

    CheckIn m_checkIn;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_answer = nullptr;
};
