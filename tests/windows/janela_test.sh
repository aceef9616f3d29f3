#!/usr/bin/env bash
# The desktop program from the Windows zip, under Wine on a virtual X display: unpacked
# in a folder with accents next to a KAVI.INI whose client library is absent, started
# with a user name with accents, it shows "Erro na Base de Dados" and ends once the box
# is closed. A screenshot of the box is left in SCREENSHOT_DIR.
#   janela_test.sh ZIP LINUX_BUILD SCREENSHOT_DIR
set -uo pipefail
zip="$1"; shots="$3"
tmp="$(mktemp -d)"
xvfb_pid=""; prog_pid=""
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
falhas=0; passou=0
ok() { passou=$((passou + 1)); echo "ok: $1"; }
falha() { falhas=$((falhas + 1)); echo "FALHA: $1"; }
win() { winepath -w "$1" 2>/dev/null; }

inst="$tmp/Prefeitura de São João"
mkdir -p "$inst/KAVI8" "$inst/Base/ARQ2016" "$shots"
(cd "$inst/KAVI8" && cmake -E tar xf "$zip")
: > "$inst/Base/ARQ2016/KAVI2016.FDB"
printf '[KAVI]\r\nAno=2016\r\nDLL=fbclient-ausente.dll\r\nCaminho_Base_Dados=%s\\\r\n' "$(win "$inst/Base")" \
  | iconv -f UTF-8 -t WINDOWS-1252 > "$inst/KAVI8/KAVI.INI"

# A free display number.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$n"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done

(cd "$inst/KAVI8" && exec wine ./kavi-siope.exe "JOSÉ DA CONCEIÇÃO") > "$tmp/out.txt" 2>&1 &
prog_pid=$!
janela=""
for _ in $(seq 120); do
  janela="$(xdotool search --name '^Erro na Base de Dados$' 2>/dev/null | head -n1)"
  [ -n "$janela" ] && break
  kill -0 "$prog_pid" 2>/dev/null || break
  sleep 0.5
done
if [ -n "$janela" ]; then
  ok "kavi-siope.exe shows \"Erro na Base de Dados\""
  sleep 1
  import -window root "$shots/kavi-siope-erro-base.png" 2>/dev/null || true
  xdotool windowactivate --sync "$janela" key --clearmodifiers Return 2>/dev/null \
    || xdotool key --window "$janela" Return
else
  falha "no window \"Erro na Base de Dados\""; cat "$tmp/out.txt"
  import -window root "$shots/kavi-siope-erro-base.png" 2>/dev/null || true
fi
fim=""
for _ in $(seq 60); do
  kill -0 "$prog_pid" 2>/dev/null || { wait "$prog_pid"; fim=$?; break; }
  sleep 0.5
done
if [ -n "$fim" ]; then
  prog_pid=""
  ok "kavi-siope.exe ends once the box is closed (exit $fim)"
else
  falha "kavi-siope.exe still running after the box was closed"
fi
echo "$passou passed, $falhas failed"
[ "$falhas" = 0 ]
