#!/usr/bin/env bash
# Puts Zorvent into the user's application menu: a free-desktop entry that starts the program from its folder,
# and the program's icon. Needs no root: both go into the user's data folder ($XDG_DATA_HOME, by default
# ~/.local/share). Usage: tools/install-desktop-entry.sh <program folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program_dir=$(cd "${1:?usage: $0 <program folder>}" && pwd)
program="$program_dir/prjZorvent"
if [ ! -x "$program" ]; then
    echo "No program in '$program_dir': build it first (make build)." >&2
    exit 1
fi
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
applications="$data_home/applications"
icons="$data_home/icons/hicolor/scalable/apps"
mkdir -p "$applications" "$icons"
install -m 644 "$here/../resources/zorvent.svg" "$icons/zorvent.svg"

# Inside a quoted Exec argument, freedesktop's desktop entry rules escape ", `, $ and \ with a backslash and
# doubles %; then every backslash of a value, Exec's and Path's alike, is escaped once more.
quoted=$(printf '%s' "$program" | sed -e 's/%/%%/g' -e 's/\\/\\\\/g' -e 's/["`$]/\\&/g' -e 's/\\/\\\\/g')
folder=$(printf '%s' "$program_dir" | sed -e 's/\\/\\\\/g')
entry="$applications/zorvent.desktop"
tmp="$entry.tmp.$$"
cat > "$tmp" <<DESKTOP
[Desktop Entry]
Type=Application
Version=1.0
Name=Zorvent
Name[zh_CN]=Zorvent 背诵助手
GenericName=Study cards from screen captures
GenericName[zh_CN]=截图背诵
Comment=Capture questions from the screen, file them and recite them
Comment[zh_CN]=截取屏幕上的题目，整理归类，背诵复习
Exec="$quoted"
Path=$folder
Icon=zorvent
Terminal=false
Categories=Education;
StartupWMClass=prjZorvent
DESKTOP
mv "$tmp" "$entry"

# Menus that keep caches pick up the new entry and icon at once.
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data_home/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -f -t "$data_home/icons/hicolor" || true
fi
echo "Zorvent is in the application menu: $entry"
