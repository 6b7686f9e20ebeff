#!/usr/bin/env bash
# Installs, only when missing, every Debian package that building, running and testing Zorvent needs.
# With --bench, also what only the benchmarks use; with --fuzz, also what only the fuzz targets use. Safe to
# run again: an installed package is never touched, and the package lists are refreshed at most once.
set -euo pipefail

packages=(
    # build tools
    build-essential cmake pkg-config make git
    # Qt 6 widgets and its Chinese translations
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    # encrypted item database
    libsqlcipher-dev
    # picture codecs, archives
    libpng-dev libjpeg62-turbo-dev libopenjp2-7-dev zlib1g-dev libzip-dev
    # text recognition
    libtesseract-dev libleptonica-dev tesseract-ocr-chi-sim tesseract-ocr-eng
    # X11 platform layer
    libx11-dev libxext-dev libxtst-dev libxrandr-dev libxfixes-dev
    # fonts for Chinese text
    fonts-noto-cjk
    # the pictures of buttons and menus: an SVG icon theme and Qt's SVG icon engine
    breeze-icon-theme libqt6svg6
    # the desktop's default opener, which starts documents and web addresses for the program
    xdg-utils
    # tests and benchmarks
    xvfb xauth xdotool libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils
    # tests only: a window manager for the captures of framed windows, minimising and restoring the main window
    openbox
    # tests only: an office suite and PDF tools read the written documents back; benchmarks only: zip
    libreoffice-writer-nogui poppler-utils zip
)
if [ "${1:-}" = "--bench" ]; then
    packages+=(
        # the tesseract command line, the anchor the recognition is measured against (the program
        # never calls it), and the fonts of the recognition benchmark's pictures
        tesseract-ocr fonts-arphic-ukai fonts-arphic-uming fonts-wqy-zenhei fonts-wqy-microhei
        # OpenCV, whose adaptive threshold the blanking is measured against
        libopencv-dev
        # the damage extension, through which the hot-key benchmark sees when the capture form is painted
        libxdamage-dev
    )
fi

if [ "${1:-}" = "--fuzz" ]; then
    packages+=(
        # clang with its libFuzzer and sanitizer run-times; OpenSSL's headers, for the restore's target
        clang libclang-rt-14-dev libssl-dev
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Installing them needs root: run 'tools/install-deps.sh' as root (or install sudo), then again." >&2
        exit 1
    fi
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
