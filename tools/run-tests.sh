#!/usr/bin/env bash
# Runs the whole suite: widget tests on Qt's offscreen platform, X11 tests on a private Xvfb.
set -euo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.sh"
zorvent_start_xvfb
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 300
