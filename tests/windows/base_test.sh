#!/usr/bin/env bash
# kavi-siope-gerar.exe under Wine on real Firebird databases (through the client bridge),
# against the Linux build on copies of the same demo installations: the same exit code
# and the same bytes in every file SIOPE imports, the lists of what it will not import,
# the summary and the pending-records list. The Windows copy lives in a folder whose name
# has accents and its KAVI.INI is a Windows one (Windows-1252, CR LF, a Windows path).
#   base_test.sh WINDOWS_BIN LINUX_BUILD BRIDGE_DIR
set -uo pipefail
. "$(dirname "$0")/ponte.sh"

# instala NAME MAKE_DEMO_OPTIONS...: the demo in $tmp/linux/NAME and a copy for Windows.
instala() {
  local nome="$1"; shift
  local l="$tmp/linux/$nome" w="$tmp/Prefeitura de São João/$nome"
  "$root/scripts/make-demo" "$l" "$@" >/dev/null || { falha "$nome: make-demo $*"; return 1; }
  mkdir -p "$(dirname "$w")"
  cp -a "$l" "$w"
  kavi_ini "$(win "$ponte/fbclient.dll")" "$(win "$w")" "$w/KAVI.INI"
}

# mesmos NAME FILE...: the files (relative to each installation) have the same bytes.
mesmos() {
  local nome="$1"; shift
  local l="$tmp/linux/$nome" w="$tmp/Prefeitura de São João/$nome" f iguais=1
  for f in "$@"; do
    if [ ! -s "$l/$f" ]; then
      falha "$nome: the Linux build wrote no $f"; iguais=0
    elif ! cmp -s "$l/$f" "$w/$f"; then
      falha "$nome: $f differs from the Linux build's"; cmp "$l/$f" "$w/$f" | head -3; iguais=0
    fi
  done
  [ "$iguais" = 1 ] && ok "$nome: the Windows build writes the same bytes ($*)"
}

gera() {  # gera NAME: a whole run on both builds
  local nome="$1"
  local l="$tmp/linux/$nome" w="$tmp/Prefeitura de São João/$nome"
  "$linux/src/cli/kavi-siope-gerar" --pasta "$l" --arquivo "$l/SIOPE.CSV" --empresa "" --separador , \
    --resumo "$l/RESUMO.TXT" > "$tmp/linux.txt" 2>&1; local rl=$?
  wine "$bin/kavi-siope-gerar.exe" --pasta "$(win "$w")" --arquivo "$(win "$w")\\SIOPE.CSV" --empresa "" \
    --separador , --resumo "$(win "$w")\\RESUMO.TXT" > "$tmp/windows.txt" 2>&1; local rw=$?
  if [ "$rl" != 0 ] || [ "$rw" != "$rl" ]; then
    falha "$nome: exit linux $rl windows $rw"; tail -5 "$tmp/windows.txt"; return
  fi
  mesmos "$nome" SIOPE.CSV RESUMO.TXT ARQ2016/IMPORTAR_RECEITA_SIOPE.XML ARQ2016/IMPORTAR_DESPESA_SIOPE.XML \
    ARQ2016/REC_NAO_CSV_SIOPE.XML ARQ2016/DEP_NAO_CSV_SIOPE.XML
}

# NUMERIC amounts; DOUBLE PRECISION amounts with more data.
instala numeric && gera numeric
instala double --scale 3 --seed 7 --double && gera double

# Records left unrelated: the pending-records list, and the exit code that says so.
if instala pendente --incompleto; then
  l="$tmp/linux/pendente"; w="$tmp/Prefeitura de São João/pendente"
  "$linux/src/cli/kavi-siope-gerar" --pasta "$l" --pendencias "$l/PENDENCIAS.TXT" >/dev/null 2>&1; rl=$?
  wine "$bin/kavi-siope-gerar.exe" --pasta "$(win "$w")" --pendencias "$(win "$w")\\PENDENCIAS.TXT" \
    >/dev/null 2>&1; rw=$?
  if [ "$rl" = 4 ] && [ "$rw" = 4 ]; then
    mesmos pendente PENDENCIAS.TXT
  else
    falha "pendente: exit linux $rl windows $rw (4 expected)"
  fi
fi

resultado
