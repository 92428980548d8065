#pragma once

#include <QString>

namespace PrizePictureChoice {

// 选择图片…: the file dialog, the picture checked (a file that cannot be shown is refused with
// its reason) and copied into 奖品图片. Returns its name there; empty when cancelled or refused.
QString choose();

} // namespace PrizePictureChoice
