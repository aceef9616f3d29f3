#!/usr/bin/env bash
# LEIA-ME.txt in the Windows zip reads right in every Windows editor: Windows-1252 (the
# system code page of a Brazilian Windows, as the program's other text files), CR LF, and
# read back as Windows-1252 it is the text of packaging/windows/LEIA-ME.txt, accents
# included (UTF-8 bytes would show "GeraÃ§Ã£o" there).
#   leia-me_test.sh ZIP SOURCE
set -uo pipefail
zip="$1"; fonte="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/comum.sh"

(cd "$tmp" && cmake -E tar xf "$zip" -- LEIA-ME.txt) 2>/dev/null
f="$tmp/LEIA-ME.txt"
if [ ! -f "$f" ]; then
  falha "$zip holds no LEIA-ME.txt"
  resultado; exit 1
fi
LC_ALL=C grep -q $'[\x80-\xFF]' "$fonte" || falha "$fonte has no accented letter: this test would prove nothing"
if [ "$(head -c 3 "$f" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then
  falha "LEIA-ME.txt starts with a UTF-8 byte-order mark"
elif LC_ALL=C grep -q $'[^\r]$' "$f" || LC_ALL=C grep -q $'^$' "$f"; then
  falha "LEIA-ME.txt has lines that do not end in CR LF"
elif ! iconv -f WINDOWS-1252 -t UTF-8 "$f" | tr -d '\r' | cmp -s - "$fonte"; then
  falha "LEIA-ME.txt read as Windows-1252 is not the text of $fonte"
  diff <(iconv -f WINDOWS-1252 -t UTF-8 "$f" | tr -d '\r') "$fonte" | head -5
else
  ok "LEIA-ME.txt is Windows-1252 with CR LF and reads back as written"
fi
resultado
