#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class QKeyEvent;
class QWidget;

// A presenter's remote and the keyboard on the stage: PageDown, PageUp, the arrows, Space,
// Return and Enter press the one button the draw needs next, never the button that happens to
// have the focus. Keys typed in other windows (dialogs, message boxes) are left alone.
class PresenterKeys : public QObject
{
    Q_OBJECT
public:
    // `press` does what a press of the remote does now (the stage decides, by the event's rule).
    PresenterKeys(QWidget *stage, std::function<void()> press);

    static bool isPresenterKey(int key);
    // Another window whose keys drive the draw as the stage's do: the operator's console.
    void addWindow(QWidget *window);
    // Whether keys typed in `window` drive the draw: the stage's and the console's do.
    bool drivesTheDraw(const QWidget *window) const;
    // A presenter key reached the draw since the keyboard last changed windows: keys work, even
    // when the desktop has not told which window has the keyboard (as after a screen came back).
    bool reachedTheDrawLately() const { return m_reachedTheDraw; }

signals:
    // A presenter key went down in a window that drives the draw (not its auto-repeat).
    void keyPressed(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether a press is the key going down, not its auto-repeat: X11 repeats a held key as a
    // release and a press with the same timestamp, Windows as presses without a release.
    bool isNewPress(const QKeyEvent &press);
    void noteRelease(const QKeyEvent &release);

    QWidget *m_stage;
    QList<QPointer<QWidget>> m_others;
    std::function<void()> m_press;
    QSet<int> m_held;                 // presenter keys down now
    QHash<int, quint64> m_releasedAt; // each key's last release, for X11's repeat pairs
    bool m_reachedTheDraw = false;
};
