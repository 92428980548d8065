/*
 * Turns typed characters into codes and keeps or drops them by the field's kind. An ASCII
 * character is its own code; any other character is looked up in the ANSI code page. Each
 * installed Filter swallows a key press whose code its kind refuses. It also strips refused
 * characters from input-method text and lets the shortened text through.
 */
#include "dialogs/key_filters.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <optional>

#include "platform/text_codec.h"

namespace KeyFilters {

int characterCode(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode();
    const QByteArray bytes = TextCodec::toAnsi(QString(c));
    // Two bytes join into a signed 16-bit value: bytes 0xB0 0xA1 give 0xB0A1, which as qint16 is
    // -20319. A character that yields fewer bytes gets -1, which the loose kind keeps and the
    // strict kind drops.
    if (bytes.size() >= 2)
        return qint16((quint8(bytes[0]) << 8) | quint8(bytes[1]));
    return -1;
}

bool strictKeeps(int code)
{
    return (code >= '0' && code <= '9') || code == 8 || code == '.';
}

bool looseKeeps(int code)
{
    return code <= '9';
}

namespace {

// The code a key press types, if it types a character at all. A control key combination such as
// Ctrl+V types its control character (22), whatever text the platform attached to the event;
// navigation and deletion keys type nothing.
std::optional<int> typedCode(const QKeyEvent &key)
{
    // Ctrl+A to Ctrl+Z map to 1 to 26. In a strict field Ctrl+V (22) and Ctrl+C (3) are therefore
    // swallowed, while a loose field keeps every code up to 57.
    if ((key.modifiers() & Qt::ControlModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return key.key() - Qt::Key_A + 1;
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Delete ||
        key.text().isEmpty())
        return std::nullopt;
    return characterCode(key.text().front());
}

class Filter : public QObject
{
public:
    Filter(Kind kind, QObject *parent) : QObject(parent), m_kind(kind) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const std::optional<int> code = typedCode(*static_cast<QKeyEvent *>(event));
            // Returning true stops the key. A press that types nothing returns false and passes
            // on.
            return code && !keeps(*code);
        }
        if (event->type() == QEvent::InputMethod) {
            auto *input = static_cast<QInputMethodEvent *>(event);
            QString kept;
            for (const QChar c : input->commitString()) {
                if (keeps(characterCode(c)))
                    kept += c;
            }
            // The commit string is rewritten only when something was dropped, and the replacement
            // range is kept.
            if (kept != input->commitString()) {
                input->setCommitString(kept, input->replacementStart(), input->replacementLength());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool keeps(int code) const
    {
        return m_kind == Kind::Strict ? strictKeeps(code) : looseKeeps(code);
    }

    Kind m_kind;
};

} // namespace

void install(QLineEdit *field, Kind kind)
{
    // The filter is a child of the field, so it is deleted with it.
    field->installEventFilter(new Filter(kind, field));
}

} // namespace KeyFilters
