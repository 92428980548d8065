#!/usr/bin/env bash
# Runs a command on a real X server with two monitors, as a laptop in extend mode sees them: the
# laptop (1366x768, primary) and the projector (1920x1080) to its right. Xvfb cannot show Qt two
# screens; Xorg's dummy driver with RandR monitors can. Usage: tools/two-screens.sh COMMAND...
# Inside, STAGE_OFF / STAGE_ON remove and restore the projector (a cable pulled and plugged).
# Needs: apt-get install xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
set -u
here=$(dirname "$(readlink -f "$0")")
if ! command -v Xorg >/dev/null 2>&1; then
    echo "two-screens.sh: Xorg is not installed (see the line above 'set -u')" >&2
    exit 127
fi
for d in $(seq 60 90); do [ -e /tmp/.X11-unix/X$d ] || break; done
Xorg :$d -config "$here/dummy-xorg.conf" -noreset -nolisten tcp -logfile /tmp/xorg.$d.log >/dev/null 2>&1 &
xp=$!
export DISPLAY=:$d
for i in $(seq 1 240); do xrandr >/dev/null 2>&1 && break; sleep 0.25; done # a loaded machine can take 30 s or more
xrandr --fb 3286x1080 >/dev/null 2>&1
xrandr --setmonitor '*LAPTOP' 1366/361x768/203+0+0 DUMMY0 >/dev/null 2>&1
xrandr --setmonitor PROJECTOR 1920/508x1080/286+1366+0 none >/dev/null 2>&1
export STAGE_OFF="xrandr --delmonitor PROJECTOR"
export STAGE_ON="xrandr --setmonitor PROJECTOR 1920/508x1080/286+1366+0 none"
"$@"; rc=$?
kill $xp; wait $xp 2>/dev/null
exit $rc
