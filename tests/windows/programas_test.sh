#!/usr/bin/env bash
# The command-line programs built for Windows, run under Wine:
#  - kavi-datapacket.exe shows the demo year templates as the Linux build shows them
#    (lines end in CR LF on Windows), from a folder whose name has accents;
#  - kavi-siope-gerar.exe on an installation whose client library is absent says the
#    database was not found and ends with the exit code of a stop;
#  - the same from the zip unpacked in a folder with accents, with KAVI.INI beside the
#    programs (the program's folder found by the system, no --pasta).
#   programas_test.sh WINDOWS_BIN LINUX_BUILD
set -uo pipefail
bin="$1"; linux="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/comum.sh"

pasta="$tmp/Exercício 2016"
mkdir -p "$pasta"
"$linux/fixtures/kavi-make-demo" --saida "$tmp/sql" --quadrel "$pasta" >/dev/null
modelos=("$pasta"/*)
[ ${#modelos[@]} -gt 0 ] && [ -f "${modelos[0]}" ] || { echo "no demo templates made"; exit 1; }
for m in "${modelos[@]}"; do
  for opcao in "" --todos; do
    "$linux/src/cli/kavi-datapacket" "$m" $opcao > "$tmp/linux.txt" 2>&1; rl=$?
    wine "$bin/kavi-datapacket.exe" "$(win "$m")" $opcao > "$tmp/windows.txt" 2>&1; rw=$?
    if [ "$rl" != 0 ] || [ "$rw" != 0 ]; then
      falha "kavi-datapacket $(basename "$m") $opcao: exit linux $rl windows $rw"; head -5 "$tmp/windows.txt"
    elif ! grep -q $'\r$' "$tmp/windows.txt"; then
      falha "kavi-datapacket.exe $(basename "$m") $opcao: lines without CR LF"
    elif ! cmp -s "$tmp/linux.txt" <(tr -d '\r' < "$tmp/windows.txt"); then
      falha "kavi-datapacket.exe $(basename "$m") $opcao differs from the Linux build"
      diff "$tmp/linux.txt" <(tr -d '\r' < "$tmp/windows.txt") | head -10
    else
      ok "kavi-datapacket.exe $(basename "$m") $opcao"
    fi
  done
done

inst="$tmp/Prefeitura de São João"
mkdir -p "$inst/Programa" "$inst/Base/ARQ2016" "$inst/Saída"
: > "$inst/Base/ARQ2016/KAVI2016.FDB"
kavi_ini fbclient-ausente.dll "$(win "$inst/Base")" "$inst/Programa/KAVI.INI"
sem_cliente() {  # sem_cliente LABEL PROGRAM [ARGS...]
  local rotulo="$1"; shift
  wine "$@" --arquivo "$(win "$inst/Saída")\\SIOPE.csv" > "$tmp/out.txt" 2> "$tmp/err.txt"; local r=$?
  if [ "$r" = 1 ] && grep -q "Base de Dados do Sistema não encontrada !!! O Sistema será finalizado." "$tmp/err.txt"; then
    ok "$rotulo without a client library (exit $r)"
  else
    falha "$rotulo without a client library: exit $r"; cat "$tmp/err.txt"
  fi
}
sem_cliente kavi-siope-gerar.exe "$bin/kavi-siope-gerar.exe" --pasta "$(win "$inst/Programa")"

zip=("$bin"/../kavi-siope-windows-*.zip)
if [ -f "${zip[0]}" ]; then
  (cd "$inst/Programa" && cmake -E tar xf "${zip[0]}")
  sem_cliente "kavi-siope-gerar.exe from the zip" "$inst/Programa/kavi-siope-gerar.exe"
  m="${modelos[0]}"
  wine "$inst/Programa/kavi-datapacket.exe" "$(win "$m")" 2>&1 | tr -d '\r' > "$tmp/windows.txt"
  if "$linux/src/cli/kavi-datapacket" "$m" | cmp -s - "$tmp/windows.txt"; then
    ok "kavi-datapacket.exe from the zip"
  else
    falha "kavi-datapacket.exe from the zip"; head -5 "$tmp/windows.txt"
  fi
else
  falha "no zip beside $bin"
fi

resultado
