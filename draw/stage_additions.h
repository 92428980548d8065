#pragma once

#include <algorithm>
#include <cmath>

// The type of what the program adds to the stage (the 承诺码, the record's code, the check-in
// address and count, the projector-gone banner), as shares of the stage's height: they read the
// same from the back of the hall on a 1080-line projector and on a 4K one.
namespace StageAdditions {

inline constexpr double kCommitment = 0.038;   // photographed by the notary before the unlock
inline constexpr double kRecordCode = 0.023;   // between the caption's box and the results line
inline constexpr double kCheckInText = 0.028;  // two lines under the QR code
inline constexpr double kUnseenBanner = 0.045; // read on the laptop at a glance

// The pixel height of an addition's type on a stage `stageHeight` pixels tall.
inline int pixels(int stageHeight, double share)
{
    return std::max(8, int(std::lround(stageHeight * share)));
}

} // namespace StageAdditions
