#!/usr/bin/env bash
# The desktop program from the Windows zip, under Wine on a virtual X display. Unpacked in
# a folder with accents and started with a user name with accents, next to a KAVI.INI
# whose client library is absent, it shows "Erro na Base de Dados" and ends once the box
# is answered; the same with a database folder that does not exist. Then, through the
# Firebird client bridge, on a demo installation in that folder: its main window opens on
# the database and is captured. Screenshots are left in SCREENSHOT_DIR.
#   janela_test.sh ZIP SCREENSHOT_DIR [LINUX_BUILD BRIDGE_DIR]
set -uo pipefail
zip="$1"; shots="$2"; linux="${3:-}"; ponte="${4:-}"
tmp="$(mktemp -d)"
xvfb_pid=""; prog_pid=""
export WINEPREFIX="$tmp/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  wineserver -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
. "$(dirname "$0")/comum.sh"

# A free display number, and a Wine prefix of our own born on it: a prefix whose desktop
# process started without this display (another test's) would keep the windows off it.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$n"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
wineboot -i >/dev/null 2>&1
wineserver -w

inst="$tmp/Prefeitura de São João"
mkdir -p "$inst/KAVI8" "$inst/Base/ARQ2016" "$shots"
if ! (cd "$inst/KAVI8" && cmake -E tar xf "$zip") || [ ! -f "$inst/KAVI8/kavi-siope.exe" ]; then
  falha "the package $zip does not unpack with kavi-siope.exe"
  resultado; exit 1
fi
ok "the package unpacks into a folder with accents"
: > "$inst/Base/ARQ2016/KAVI2016.FDB"

# caso NAME DLL BASE_FOLDER: KAVI.INI naming that client library and database folder; the
# program must stop at its connection.
caso() {
  local nome="$1" dll="$2" base="$3" janela="" fim=""
  kavi_ini "$dll" "$base" "$inst/KAVI8/KAVI.INI"
  (cd "$inst/KAVI8" && WINEDLLPATH="$ponte" FIREBIRD_LOCK="$tmp/lock" exec wine ./kavi-siope.exe "JOSÉ DA CONCEIÇÃO") \
    > "$tmp/out.txt" 2>&1 &
  prog_pid=$!
  for _ in $(seq 120); do
    janela="$(xdotool search --name '^Erro na Base de Dados$' 2>/dev/null | head -n1)"
    [ -n "$janela" ] && break
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.5
  done
  sleep 1
  import -window root "$shots/kavi-siope-erro-base-$nome.png" 2>/dev/null || true
  if [ -z "$janela" ]; then
    falha "$nome: no window \"Erro na Base de Dados\""; cat "$tmp/out.txt"
    return
  fi
  ok "$nome: kavi-siope.exe shows \"Erro na Base de Dados\""
  # Wine takes no synthetic key events: the box gets the focus and a real key press.
  xdotool windowfocus --sync "$janela" 2>/dev/null
  xdotool key --clearmodifiers Return
  for _ in $(seq 60); do
    kill -0 "$prog_pid" 2>/dev/null || { wait "$prog_pid"; fim=$?; break; }
    sleep 0.5
  done
  if [ -n "$fim" ]; then
    prog_pid=""
    ok "$nome: kavi-siope.exe ends once the box is answered (exit $fim)"
  else
    falha "$nome: kavi-siope.exe still running after the box was answered"
    kill "$prog_pid" 2>/dev/null; prog_pid=""
  fi
}
mkdir -p "$tmp/lock"
caso cliente-ausente fbclient-ausente.dll "$(win "$inst/Base")"
# With a client that works (the bridge), the folder itself is what is missing.
dll=fbclient-ausente.dll
[ -n "$ponte" ] && dll="$(win "$ponte/fbclient.dll")"
caso pasta-inexistente "$dll" 'C:\Prefeitura\Não Existe'

# The main window on a real database: the demo installation in the folder with accents.
captura="$shots/kavi-siope-principal.png"
rm -f "$captura"
if [ -z "$linux" ] || [ -z "$ponte" ]; then
  echo "skipped: the main window on a database needs the Linux build and the client bridge"
elif ! KAVI_MAKE_DEMO="$linux/fixtures/kavi-make-demo" FIREBIRD_LOCK="$tmp/lock" \
       "$(dirname "$0")/../../scripts/make-demo" "$inst/Base" >/dev/null; then
  falha "make-demo in $inst/Base"
else
  kavi_ini "$(win "$ponte/fbclient.dll")" "$(win "$inst/Base")" "$inst/KAVI8/KAVI.INI"
  (cd "$inst/KAVI8" && WINEDLLPATH="$ponte" FIREBIRD_LOCK="$tmp/lock" \
     exec wine ./kavi-siope.exe --captura "$(win "$captura")" "JOSÉ DA CONCEIÇÃO") > "$tmp/principal.txt" 2>&1
  fim=$?
  if [ "$fim" = 0 ] && [ -s "$captura" ]; then
    ok "the main window opens on the database and is captured ($captura)"
  else
    falha "the main window on the database: exit $fim"; cat "$tmp/principal.txt"
  fi
fi
resultado
