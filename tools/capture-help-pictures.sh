#!/usr/bin/env bash
# Makes the pictures of the help page from the running program: starts it on a private X server in a
# program folder of its own with a few sample items, opens each window the guide shows, and saves it to
# tools/pages/pictures/<name>.png. Then run tools/make-pages.sh to put them into help.mht.
#
#   tools/capture-help-pictures.sh [build folder]     (default: build; needs xdotool and ImageMagick's import)
#
# Each shot is one line of the table below: the picture's name, the keys that bring the window up from the
# main window's list page, and the title of the window to capture ("main" for the main window).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
program="$build/Zorvent/prjZorvent"
[ -x "$program" ] || { echo "build the program first: make build" >&2; exit 1; }
for tool in xdotool import; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xdotool imagemagick)" >&2; exit 1; }
done

shots=(
    # name        keys (xdotool key names, space separated)   window
    "list         -                                           main"
    "capture      F2                                          main"
    "tools        F4                                          main"
    "catalogue    -                                           main"
    "backstage    alt+f                                       main"
)

source "$here/xvfb.sh"
zorvent_start_xvfb
home=$(mktemp -d)
pid=""
trap 'kill $pid "$ZORVENT_XVFB_PID" 2>/dev/null || true; rm -rf "$home"' EXIT
cp -r "$build/Zorvent/." "$home/"
export ZORVENT_HOME="$home" QT_QPA_PLATFORM=xcb
"$program" & pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name "Quelmar" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the main window did not show" >&2; exit 1; }
xdotool windowsize "$window" 1280 800
mkdir -p "$here/pages/pictures"
for shot in "${shots[@]}"; do
    read -r name keys target <<<"$shot"
    xdotool windowactivate --sync "$window"
    [ "$keys" = "-" ] || xdotool key --window "$window" $keys
    sleep 1
    id=$window
    [ "$target" = "main" ] || id=$(xdotool search --onlyvisible --name "$target" | head -1)
    import -window "$id" "$here/pages/pictures/$name.png"
    echo "made $name.png"
    xdotool key --window "$window" Escape
done
