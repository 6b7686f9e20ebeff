#!/usr/bin/env bash
# Builds the help page and the link pages of the program folder (assets/Custom/*.mht) from their sources
# in tools/pages: each page with the pictures it shows from tools/pages/pictures, as a MIME web archive.
# A picture that has not been made yet (tools/capture-help-pictures.sh makes them) is left out of its page.
#
#   tools/make-pages.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pages="$here/pages"
out="$here/../assets/Custom"
boundary="----=_NextPart_Zorvent_Page"

for source in "$pages"/*.html; do
    name=$(basename "$source" .html)
    html=$(cat "$source")
    pictures=()
    for picture in $(grep -o 'src="[^"]*\.png"' "$source" | sed 's/^src="//; s/"$//' | sort -u); do
        if [ -f "$pages/pictures/$picture" ]; then
            pictures+=("$picture")
        else
            html=$(printf '%s\n' "$html" | grep -v "src=\"$picture\"")
        fi
    done
    title=$(printf '%s\n' "$html" | sed -n 's:.*<title>\(.*\)</title>.*:\1:p' | head -1)
    {
        printf 'From: <Saved by Zorvent>\r\n'
        printf 'Subject: =?utf-8?B?%s?=\r\n' "$(printf '%s' "$title" | base64 -w 0)"
        printf 'MIME-Version: 1.0\r\n'
        printf 'Content-Type: multipart/related;\r\n\ttype="text/html";\r\n\tboundary="%s"\r\n\r\n' "$boundary"
        printf 'This is a multi-part message in MIME format.\r\n\r\n'
        printf -- '--%s\r\nContent-Type: text/html; charset="utf-8"\r\nContent-Transfer-Encoding: base64\r\n' "$boundary"
        printf 'Content-Location: %s.htm\r\n\r\n' "$name"
        printf '%s\n' "$html" | base64 -w 76 | sed 's/$/\r/'
        for picture in "${pictures[@]}"; do
            printf -- '\r\n--%s\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n' "$boundary"
            printf 'Content-Location: %s\r\n\r\n' "$picture"
            base64 -w 76 "$pages/pictures/$picture" | sed 's/$/\r/'
        done
        printf -- '\r\n--%s--\r\n' "$boundary"
    } > "$out/$name.mht.tmp"
    mv "$out/$name.mht.tmp" "$out/$name.mht"
    echo "$out/$name.mht (${#pictures[@]} pictures)"
done
