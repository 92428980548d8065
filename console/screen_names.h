#pragma once

#include <QString>

class QScreen;

// Before the stage changes screens, each screen shows its own name large for a moment, so the
// operator knows which is which ("HDMI-1（1920×1080）" on the projector, "eDP-1 …" on the laptop).
namespace ScreenNames {

constexpr int kShownMs = 2000;

// One frameless window on every screen, centred, closing itself after `ms`.
void showOnEveryScreen(int ms = kShownMs);

} // namespace ScreenNames
