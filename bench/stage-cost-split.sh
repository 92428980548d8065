#!/usr/bin/env bash
# Where the stage's time goes, counted in instructions by valgrind's callgrind (exact and
# repeatable on a loaded machine, unlike a share of a core): caption_probe drives two simulated
# seconds of each part of the stage alone under Xvfb, at 1920x1080 and 3840x2160, and the idle
# frame loop is subtracted. Prints millions of instructions per simulated second.
#   bench/stage-cost-split.sh [build-bench] [output directory]
set -euo pipefail
build=${1:-build-bench}
out=${2:-$(mktemp -d)}
bin_dir=$(cd "$build/bin" && pwd)
mkdir -p "$out"
seconds=2
parts=(idle caption titles rolling code console floor)

count() { # file [function]: the instructions of the simulated seconds, or inclusive in one function
    if [ $# -eq 1 ]; then
        callgrind_annotate "$1" 2>/dev/null |
            awk '/PROGRAM TOTALS/ && !n { gsub(",", "", $1); n = $1 } END { print n + 0 }'
    else
        callgrind_annotate --inclusive=yes "$1" 2>/dev/null |
            awk -v f="$2" 'index($0, f) && !n { gsub(",", "", $1); n = $1 } END { print n + 0 }'
    fi
}

sizes=${SIZES:-1920x1080 3840x2160}
for size in $sizes; do
    for part in "${parts[@]}"; do
        [ -s "$out/$size-$part.out" ] && [ -n "${KEEP:-}" ] && continue
        file="$out/$size-$part.out"
        names=$part
        [ "$part" = idle ] && names=none
        (cd "$bin_dir" && xvfb-run -a -s "-screen 0 ${size}x24" valgrind --tool=callgrind \
            --callgrind-out-file="$file" --toggle-collect='*simulatedSeconds*' \
            ./caption_probe frames $seconds "$names" >/dev/null 2>&1) &
        [ "$part" = titles ] && wait # two at a time on two cores
        [ "$part" = code ] && wait
    done
    wait
    idle=$(count "$out/$size-idle.out")
    echo "== $size: millions of instructions per simulated second (idle frame loop subtracted: $((idle / seconds / 1000000)) M/s)"
    for part in caption titles rolling code console floor; do
        total=$(count "$out/$size-$part.out")
        printf '%-8s %8.1f\n' "$part" "$(echo "($total - $idle) / $seconds / 1000000" | bc -l)"
    done
    titles="$out/$size-titles.out"
    printf '  of the titles: outline effect %.1f (its label painting %.1f), stage picture beneath %.1f\n' \
        "$(echo "$(count "$titles" 'TextOutlineEffect::draw') / $seconds / 1000000" | bc -l)" \
        "$(echo "$(count "$titles" 'QLabel::paintEvent') / $seconds / 1000000" | bc -l)" \
        "$(echo "$(count "$titles" 'MainForm::paintEvent') / $seconds / 1000000" | bc -l)"
done
echo "(callgrind files in $out)"
