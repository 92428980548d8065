/*
 * A dialog where the operator types a guest's 工号 and 姓名 and passes them to the CheckIn callback
 * given at construction, showing whatever text it returns. It stays open between guests: each
 * submitted entry clears both fields and puts the cursor back on 工号, and only 关闭 rejects the
 * dialog.
 */
#include "dialogs/check_in_by_hand_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CheckInByHandForm::CheckInByHandForm(CheckIn checkIn, QWidget *parent)
    : QDialog(parent), m_checkIn(std::move(checkIn))
{
    setObjectName(QStringLiteral("代签到"));
    setWindowTitle(QStringLiteral("代签到"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("工号"));
    m_id->setMaxLength(64);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("姓名"));
    m_name->setMaxLength(64);
    form->addRow(QStringLiteral("工号："), m_id);
    form->addRow(QStringLiteral("姓名："), m_name);
    layout->addLayout(form);
    m_answer = new QLabel(this);
    m_answer->setObjectName(QStringLiteral("answer"));
    m_answer->setWordWrap(true);
    // The answer carries the roster's text: shown as it is, never read as markup.
    m_answer->setTextFormat(Qt::PlainText);
    layout->addWidget(m_answer);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("代签到"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    // Enter in either field presses it, which only submits: the box's accepted signal is not
    // connected, so the dialog stays open.
    ok->setDefault(true);
    QPushButton *close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    // 代签到 keeps the window open for the next guest; only 关闭 closes it.
    connect(ok, &QPushButton::clicked, this, &CheckInByHandForm::submit);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CheckInByHandForm::submit()
{
    // Blank or spaces-only entries never reach the callback, and the fields keep what was typed so
    // it can be corrected.
    if (m_id->text().trimmed().isEmpty() || m_name->text().trimmed().isEmpty()) {
        m_answer->setText(QStringLiteral("请输入工号和姓名"));
        return;
    }
    // The callback gets the text as typed, untrimmed; the fields are cleared whatever the answer
    // says.
    m_answer->setText(m_checkIn(m_id->text(), m_name->text()));
    m_id->clear();
    m_name->clear();
    m_id->setFocus();
}
