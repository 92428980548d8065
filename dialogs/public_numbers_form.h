#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// "现场公证数字": the numbers the hall produced before the draw (dice thrown by guests, digits read
// out by the notary), any text up to 200 characters. Confirming hands them to the owner.
class PublicNumbersForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 200; // characters, as PublicNumbers::kMaxCharacters

    explicit PublicNumbersForm(const QString &current, QWidget *parent = nullptr);
    void showForward();
    // What is typed now, confirmed or not.
    QString typed() const;

signals:
    void confirmed(const QString &text);

public slots:
    void ok_Click();

private:
    QLineEdit *m_text = nullptr;
    QLabel *m_refusal = nullptr; // why the text was refused
    bool m_shownBefore = false;
};
