#pragma once

#include <QString>

// Where a press comes from. Every view sends its presses to the event as one of these; the event
// alone decides what each does.
enum class PressFrom {
    Mouse,        // a button of the stage or the console, clicked
    NextStep,     // the console's 下一步 button
    PresenterKey, // the presenter's remote or the keyboard on the stage or the console
    Phone,        // the remote on a phone in the hall
};

// What a press did, or why it did nothing. A press from a presenter key or a phone never opens
// a window of its own: its answer is shown as a line instead.
struct PressAnswer
{
    enum class Kind {
        Performed, // done (a window the operator asked for is opened by the view)
        Refused,   // nothing done; `reason` says why
        Ask,       // a mouse press that needs the operator's yes first (`question`)
    };
    enum class Reason {
        None,
        Disabled,       // the button cannot be pressed now
        HeldByRedraw,   // the 补抽 window waits for its answer
        HeldByQuestion, // a question to the operator is open
        StageUnseen,    // the hall cannot see the stage: only the mouse starts or stops
        ChooseLevel,    // no open level can start: the operator chooses what to do
        TooFewPeople,   // the level's pool, or those checked in, cannot fill a round
        TooSoon,        // a stop within the roll's first half second: the roll goes on
        NotSaved,       // the stop's record never reached the disk
        NothingToPress, // no step of the draw is a press now
    };
    Kind kind = Kind::Refused;
    Reason reason = Reason::None;
    int button = 0;   // the button pressed (Command1 … Command9), or that would be
    QString message;  // a refusal the operator is told in a box (mouse presses only), or empty
    QString question; // Ask: what the operator is asked
    QString why;      // a line for the console, the presenter line and the phone

    bool performed() const { return kind == Kind::Performed; }
};
