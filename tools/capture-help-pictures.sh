#!/usr/bin/env bash
# Makes the pictures of the help page from the program's own windows and puts them into help.mht: runs the
# program block with a few sample study items on a private X server with a window manager, brings up each
# window the guide shows through the window's commands, and takes it from the screen into
# tools/pages/pictures/<name>.png (tools/helppictures). Then builds the pages again with tools/make-pages.sh.
#
#   tools/capture-help-pictures.sh [build folder]     (default: build; needs Xvfb and openbox)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "missing $tool (tools/install-deps.sh installs it)" >&2; exit 1; }
done
cmake --build "$build" --target prjZorvent helppictures

# A screen the size of a small laptop's: the maximised window then fits the help page's width.
source "$here/xvfb.sh"
zorvent_start_xvfb 1024x700
home=$(mktemp -d)
openbox >/dev/null 2>&1 & wm=$!
trap 'kill $wm "$ZORVENT_XVFB_PID" 2>/dev/null || true; rm -rf "$home"' EXIT
sleep 1
mkdir -p "$home/program" "$home/config"
cp -r "$build/Zorvent/." "$home/program/"
ZORVENT_HOME="$home/program" XDG_CONFIG_HOME="$home/config" QT_QPA_PLATFORM=xcb \
    "$build/tools/helppictures" "$here/pages/pictures"
"$here/make-pages.sh"
