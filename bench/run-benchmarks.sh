#!/usr/bin/env bash
# Runs every benchmark and prints one table, then the whole-process measures.
set -euo pipefail
build=${1:-build-bench}
bin="$build/bench"
echo "== Stage benchmarks ($(nproc) cores, $(date +%F))"
"$bin/lumora_bench" --benchmark_counters_tabular=true 2>/dev/null

echo
echo "== Roster load, whole process (1,000,000 lines, also scrolling in the startup caption)"
for encoding in gb18030 utf-8; do
    dir=$(mktemp -d)
    "$bin/roster_load_probe" make "$dir" 1000000 "$encoding"
    printf '%-8s ' "$encoding"
    QT_QPA_PLATFORM=offscreen "$bin/roster_load_probe" load "$dir" 2>/dev/null
    rm -rf "$dir"
done

echo
echo "== HR's sheet read into the pool, whole process (100,000 and 1,000,000 rows: 工号, 姓名, 部门, 类别;"
echo "   .xlsx by two writers: libxlsxwriter's shared strings, and inline strings below a title)"
sheets=$(mktemp -d)
for count in 100000 1000000; do
    "$bin/sheet_load_probe" make "$sheets" $count
    for kind in vok csv xlsx; do
        for run in 1 2 3; do "$bin/sheet_load_probe" load "$sheets/名单.$kind"; done
    done
    for run in 1 2 3; do "$bin/sheet_load_probe" load "$sheets/名单-inline.xlsx"; done
done
echo "   a 300 MB .csv whose quote on row 2 never ends: refused, memory beside its bytes < 300 MB"
"$bin/sheet_load_probe" quote "$sheets" 300
for run in 1 2 3; do "$bin/sheet_load_probe" load "$sheets/名单-引号.csv"; done
rm -rf "$sheets"

echo
echo "== HR's photo folder: the survey of 10,000 phone photos (3-8 MB each) before the event, and the decode at a stop"
photos=$(mktemp -d)
"$bin/photo_probe" make "$photos" 10000 2>/dev/null
for run in 1 2 3; do "$bin/photo_probe" survey "$photos" 10000 2>/dev/null; done
"$bin/photo_probe" decode "$photos" 2>/dev/null
rm -rf "$photos"

echo
echo "== Continuing an interrupted event (1,000,000 lines, 1000 rounds of 10 drawn)"
dir=$(mktemp -d)
QT_QPA_PLATFORM=offscreen "$bin/continue_probe" make "$dir" 1000000 1000 2>/dev/null
for run in 1 2 3; do
    QT_QPA_PLATFORM=offscreen "$bin/continue_probe" run "$dir" 2>/dev/null
done

echo
echo "== Start-up with 20 past events in the folder (each 1,000 rounds) to the offer of a 21st"
past=$(mktemp -d)
for event in $(seq 20); do
    QT_QPA_PLATFORM=offscreen "$bin/continue_probe" make "$past" 2000 1000 1 finished 2>/dev/null
done
QT_QPA_PLATFORM=offscreen "$bin/continue_probe" make "$past" 2000 10 1 2>/dev/null
for run in 1 2 3; do
    QT_QPA_PLATFORM=offscreen "$bin/continue_probe" run "$past" 2>/dev/null
done
rm -rf "$past"

echo
echo "== lumora-verify on that event (the roster re-read, every block and workbook row compared, every round recomputed from the seed)"
for run in 1 2 3; do
    start=$(date +%s%N)
    # The probe's event is unfinished: the verifier's exit 3 says so, and is no failure here.
    verdict=$("$build/bin/lumora-verify" "$dir"/中奖名单*.txt | tail -n 1 || true)
    end=$(date +%s%N)
    echo "run $run: $(( (end - start) / 1000000 )) ms, $verdict"
done
rm -rf "$dir"

echo
echo "== The hall's server: 1,000 check-ins from 100 concurrent loopback clients (0.4 s apart each) during a roll, then a remote's tap"
for run in 1 2 3; do
    hall=$(mktemp -d)
    "$bin/hall_probe" "$hall" 2>/dev/null
    rm -rf "$hall"
done

echo
echo "== The hall's server under a slow attack: check-in answer times (p99) while 64 slow connections are held open (loopback phones)"
for run in 1 2 3; do
    hall=$(mktemp -d)
    "$bin/hall_probe" "$hall" slow 2>/dev/null
    rm -rf "$hall"
done

echo
echo "== Start-up to the first painted stage frame (program directory $build/bin: bundled roster, picture, tunes)"
for platform in offscreen xvfb; do
    for run in 1 2 3; do
        if [ "$platform" = xvfb ]; then
            command -v xvfb-run >/dev/null || continue
            out=$(xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bin/startup_probe" 2>/dev/null)
        else
            out=$(QT_QPA_PLATFORM=offscreen "$build/bin/startup_probe" 2>/dev/null)
        fi
        echo "$platform run $run: $out"
    done
done

echo
echo "== The start-up stage with its caption scrolling, whole process under Xvfb (6 s measured), and the floor in the same run"
if command -v xvfb-run >/dev/null; then
    for size in 1920x1080 3840x2160; do
        (cd "$build/bin" && xvfb-run -a -s "-screen 0 ${size}x24" ./caption_probe 6 2>/dev/null)
    done
fi

echo
echo "== Where the stage's time goes: instructions per simulated second of each part (callgrind; STAGE_SPLIT=1)"
if [ -n "${STAGE_SPLIT:-}" ] && command -v valgrind >/dev/null && command -v xvfb-run >/dev/null; then
    "$(dirname "$0")/stage-cost-split.sh" "$build"
else
    echo "skipped: set STAGE_SPLIT=1 (needs valgrind and xvfb-run; several minutes)"
fi

echo
echo "== The stage's caption scrolling with the console and its preview on a second screen (two-screens X server, 6 s measured)"
two_screens=${TWO_SCREENS:-tools/two-screens.sh}
if [ -x "$two_screens" ] && command -v Xorg >/dev/null; then
    bin_dir=$(cd "$build/bin" && pwd)
    for run in 1 2 3; do
        "$two_screens" bash -c "cd '$bin_dir' && ./caption_probe 6 stage 2>/dev/null; ./caption_probe 6 console 2>/dev/null"
    done
else
    echo "skipped: needs $two_screens and Xorg's dummy driver (xserver-xorg-video-dummy)"
fi
