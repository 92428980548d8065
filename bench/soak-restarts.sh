#!/usr/bin/env bash
# The kill -9 / restart soak: a whole event is drawn by the test driver and killed (SIGKILL, no
# handler, no flush) during a roll, during a 补抽 roll or in the pause at the event's end; then the
# real program starts on the same folder, as the operator restarts it, and must come up and stay
# up. A start that dies (a signal, a sanitizer report) is a crash: its output is kept.
# Every few cycles the driver continues the interrupted event to its end, so a kill that lost a
# round shows too. Not part of `make test`: it runs for a long time.
#
# Usage: bench/soak-restarts.sh [BUILD_DIR] [CYCLES]
#   BUILD_DIR  a build with the tests (LUMORA_TESTS=ON, e.g. the sanitizer build build-test)
#   CYCLES     kill/restart cycles (200)
# Environment:
#   SOAK_SCREENS  xorg (two monitors, tools/two-screens.sh, needs Xorg's dummy driver),
#                 xvfb (one X screen) or offscreen (two offscreen screens, laptop 1366x768 and
#                 projector 1920x1080); by default the first of these the machine has
#   SOAK_UP_SECONDS    how long a restarted program must stay up (5)
#   SOAK_CONTINUE_EVERY  continue the event to its end every N cycles (10; 0: never)
#   SOAK_KEEP      a folder for the crashes' logs (a new temporary folder)
set -u
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
build=$(readlink -f "${1:-$root/build-test}")
cycles=${2:-200}
up_seconds=${SOAK_UP_SECONDS:-5}
continue_every=${SOAK_CONTINUE_EVERY:-10}
driver=$build/tests/event_driver
program=$build/bin/lumora
if [ ! -x "$driver" ] || [ ! -x "$program" ]; then
    echo "soak: $driver or $program is missing: build with -DLUMORA_TESTS=ON" \
         "(cmake --build $build --target lumora event_driver)" >&2
    exit 2
fi

# A sanitizer build reports as the test suites do; system libraries' leaks are not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

screens=${SOAK_SCREENS:-}
if [ -z "$screens" ]; then
    if command -v Xorg >/dev/null 2>&1 && [ -z "${SOAK_INSIDE_X:-}" ]; then
        screens=xorg
    elif command -v Xvfb >/dev/null 2>&1; then
        screens=xvfb
    else
        screens=offscreen
    fi
fi
# On X, the whole soak runs inside one server.
if [ "$screens" = xorg ] && [ -z "${SOAK_INSIDE_X:-}" ]; then
    SOAK_INSIDE_X=1 SOAK_SCREENS=xorg exec "$root/tools/two-screens.sh" "$0" "$build" "$cycles"
fi
if [ "$screens" = xvfb ] && [ -z "${SOAK_INSIDE_X:-}" ]; then
    SOAK_INSIDE_X=1 SOAK_SCREENS=xvfb exec xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$0" "$build" "$cycles"
fi

work=$(mktemp -d /tmp/lumora-soak.XXXXXX)
keep=${SOAK_KEEP:-$work/crashes}
mkdir -p "$keep"
# The suites' suppressions, and the media libraries' own: a driver that ends normally has played
# the tunes, which the suites never do to their end.
{ cat "$root/tests/lsan.supp"; printf 'leak:libavcodec\nleak:libavutil\nleak:libavformat\n'; } \
    >"$work/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$work/lsan.supp:print_suppressions=0}
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    rm -rf "$work/template" "$work/run"
}
trap cleanup EXIT

case "$screens" in
xorg | xvfb) platform=xcb ;;
*)
    cat >"$work/screens.json" <<'JSON'
{"screens": [
  {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768},
  {"name": "projector", "x": 1366, "y": 0, "width": 1920, "height": 1080}]}
JSON
    platform="offscreen:configfile=$work/screens.json"
    ;;
esac

# The program's folder as it is shipped, with settings the driver unlocks and a roster of 40.
template=$work/template
mkdir -p "$template"
cp -r "$build/bin/." "$template/"
printf '%s\r\n' '[公司名称]' '公司名称=测试公司' '活动名称=年会抽奖' \
    '[一等奖]' '次数=1' '人数=2' '奖品=汽车' '[二等奖]' '次数=2' '人数=3' '奖品=电脑' \
    '[三等奖]' '次数=3' '人数=4' '奖品=红包' '[密码]' 'vok=52718364' |
    iconv -f UTF-8 -t GB18030 >"$template/SysInfo.ini"
for k in $(seq 1 40); do printf 'P%04d 名字%d\r\n' "$k" "$k"; done |
    iconv -f UTF-8 -t GB18030 >"$template/r.vok"

# Waits until FILE has COUNT lines starting with PREFIX, or PID ended, or SECONDS passed.
wait_for_line() {
    local file=$1 prefix=$2 count=$3 pid=$4 seconds=$5 waited=0
    while [ "$waited" -lt $((seconds * 10)) ]; do
        [ "$(grep -c "^$prefix" "$file" 2>/dev/null)" -ge "$count" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
    return 1
}

# A finding in a program's error output: a sanitizer's report or a fatal signal.
found_fault() {
    grep -qE 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|Segmentation fault|SIGSEGV|SIGABRT' "$1"
}

moments=(ROLLING REDRAWING PAUSING)
crashes=0
missed=0
continued=0
finished=0
lost=0
started_at=$(date +%s)
for cycle in $(seq 1 "$cycles"); do
    run=$work/run
    rm -rf "$run"
    cp -r "$template" "$run"
    moment=${moments[$((cycle % 3))]}
    count=1
    [ "$moment" = PAUSING ] || count=$((RANDOM % 4 + 1))

    # The event, killed at its moment. The last cycle's lines go first: read before the driver
    # truncates its file, they would kill it at its start.
    : >"$work/driver.out"
    QT_QPA_PLATFORM=offscreen "$driver" full "$run" "$run/r.vok" 321r \
        >"$work/driver.out" 2>"$work/driver.err" &
    dp=$!
    pids=("$dp")
    reached=1
    if wait_for_line "$work/driver.out" "$moment" "$count" "$dp" 120; then
        sleep "0.0$((RANDOM % 10))"
        kill -9 "$dp" 2>/dev/null
    else
        # A machine too loaded to get there in time: the restart is still tried, the event is
        # not continued (there may be none).
        reached=0
        missed=$((missed + 1))
        kill -9 "$dp" 2>/dev/null
        echo "cycle $cycle: the driver did not reach $moment $count in 120 s"
    fi
    wait "$dp" 2>/dev/null
    if found_fault "$work/driver.err"; then
        crashes=$((crashes + 1))
        cp "$work/driver.err" "$keep/cycle-$cycle-driver.err"
    fi

    # The operator starts the program again on the same folder.
    QT_QPA_PLATFORM=$platform "$run/lumora" >"$work/program.out" 2>"$work/program.err" &
    pp=$!
    pids=("$pp")
    alive=1
    for _ in $(seq 1 $((up_seconds * 10))); do
        kill -0 "$pp" 2>/dev/null || { alive=0; break; }
        sleep 0.1
    done
    if [ "$alive" = 1 ]; then
        kill -9 "$pp" 2>/dev/null
        wait "$pp" 2>/dev/null
        rc=killed
    else
        wait "$pp"
        rc=$?
    fi
    if [ "$rc" != killed ] || found_fault "$work/program.err"; then
        crashes=$((crashes + 1))
        {
            echo "cycle $cycle, killed at $moment $count, the restart ended: $rc"
            cat "$work/program.err"
        } >"$keep/cycle-$cycle-restart.log"
        echo "cycle $cycle: the restart ended ($rc), see $keep/cycle-$cycle-restart.log"
    fi

    # Now and then the interrupted event is drawn to its end: nothing was lost.
    # (An event killed in its end's pause, or after the first prize's only round, has all its
    # rounds: there is nothing to continue.)
    : >"$work/continue.out"
    if [ "$continue_every" -gt 0 ] && [ $((cycle % continue_every)) -eq 0 ] &&
        [ "$moment" != PAUSING ] && [ "$reached" = 1 ] &&
        ! grep -q '^ROUND 1' "$work/driver.out"; then
        QT_QPA_PLATFORM=offscreen "$driver" continue "$run" 321r \
            >"$work/continue.out" 2>"$work/continue.err" &
        cp_=$!
        pids=("$cp_")
        if wait_for_line "$work/continue.out" DONE 1 "$cp_" 120; then
            continued=$((continued + 1))
        elif [ "$(cat "$run"/中奖名单*.jsonl 2>/dev/null | grep -c '"kind":"round"')" -ge 6 ]; then
            # Killed after the event's last round (3 + 2 + 1) was kept: nothing to continue.
            finished=$((finished + 1))
        elif ! grep -q '^DONE' "$work/continue.out"; then
            lost=$((lost + 1))
            cp "$work/continue.out" "$keep/cycle-$cycle-continue.out"
            cp "$work/driver.out" "$keep/cycle-$cycle-driver.out"
            cp -r "$run" "$keep/cycle-$cycle-folder"
            echo "cycle $cycle (killed at $moment $count): the event did not continue to its" \
                 "end, see $keep/cycle-$cycle-*"
        fi
        kill -9 "$cp_" 2>/dev/null
        wait "$cp_" 2>/dev/null
        if found_fault "$work/continue.err"; then
            crashes=$((crashes + 1))
            cp "$work/continue.err" "$keep/cycle-$cycle-continue.err"
        fi
    fi
    pids=()
    [ $((cycle % 10)) -eq 0 ] && echo "soak: $cycle/$cycles cycles, $crashes crashes"
done

echo "soak ($screens, $(basename "$build")): $cycles cycles in $(($(date +%s) - started_at)) s;" \
     "crashes: $crashes; moments not reached: $missed; events continued to the end:" \
     "$continued, all rounds kept before the kill: $finished, not continued: $lost; logs: $keep"
[ "$crashes" -eq 0 ] && [ "$lost" -eq 0 ]
