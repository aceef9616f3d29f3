#!/usr/bin/env bash
# Two stations under Wine: kavi-siope-gerar.exe processes on one installation (through the
# client bridge), one run at a time per data folder. Two runs at once: the one holding the
# folder writes the files of a lone run of the Linux build, the other exits 5 with the message;
# a run killed midway (SIGKILL) leaves nothing that refuses the next.
#   estacoes_test.sh WINDOWS_BIN LINUX_BUILD BRIDGE_DIR
set -uo pipefail
. "$(dirname "$0")/ponte.sh"
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; limpa' EXIT

arquivos=(SIOPE.CSV ARQ2016/IMPORTAR_RECEITA_SIOPE.XML ARQ2016/IMPORTAR_DESPESA_SIOPE.XML
          ARQ2016/REC_NAO_CSV_SIOPE.XML ARQ2016/DEP_NAO_CSV_SIOPE.XML)
recusa="Outra geração do SIOPE está em andamento na pasta de dados"

# The reference: a lone run of the Linux build.
ref="$tmp/linux/ref"
"$root/scripts/make-demo" "$ref" --scale 2 >/dev/null || { falha "make-demo"; resultado; exit; }
"$linux/src/cli/kavi-siope-gerar" --pasta "$ref" --arquivo "$ref/SIOPE.CSV" --separador , >"$tmp/ref.txt" 2>&1 ||
  { falha "the Linux build's lone run"; tail -n 5 "$tmp/ref.txt"; resultado; exit; }

# instala NAME: a copy of the demo for Windows, in a folder whose name has accents.
instala() {
  local w="$tmp/Prefeitura de São João/$1"
  mkdir -p "$w"
  cp -a "$ref/." "$w/"
  rm -f "$w"/ARQ2016/*.XML "$w/SIOPE.CSV" "$w/ARQ2016/SIOPE_GERACAO.LCK"
  kavi_ini "$(win "$ponte/fbclient.dll")" "$(win "$w")" "$w/KAVI.INI"
}
# gera NAME OUT: a run of the Windows build in the background; its pid in $!.
gera() {
  local w="$tmp/Prefeitura de São João/$1"
  wine "$bin/kavi-siope-gerar.exe" --pasta "$(win "$w")" --arquivo "$(win "$w")\\SIOPE.CSV" --separador , \
    >"$2" 2>&1 &
}
iguais() {  # iguais NAME: the files of the lone Linux run, to the byte
  local w="$tmp/Prefeitura de São João/$1" f r=0
  for f in "${arquivos[@]}"; do
    cmp -s "$ref/$f" "$w/$f" || { falha "$1: $f differs from the lone run's"; r=1; }
  done
  [ "$r" = 0 ] && ok "$1: the files of a lone run"
}
# espera_trava NAME: until a run has taken the folder and written its name.
espera_trava() {
  local f="$tmp/Prefeitura de São João/$1/ARQ2016/SIOPE_GERACAO.LCK"
  for _ in $(seq 1 600); do grep -q '^MARCA=' "$f" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

# Two runs at once. The first is held still (SIGSTOP) once it has taken the folder, so that
# the second meets it there however fast the first would have ended on this machine.
instala dupla
gera dupla "$tmp/a.txt"; pa=$!; pids+=("$pa")
if espera_trava dupla; then
  kill -STOP "$pa"
  gera dupla "$tmp/b.txt"; pb=$!; pids+=("$pb")
  wait "$pb"; rb=$?
  kill -CONT "$pa"
  wait "$pa"; ra=$?
  if [ "$ra" = 0 ] && [ "$rb" = 5 ]; then
    ok "two runs at once: exits $ra and $rb"
    if grep -q "$recusa" "$tmp/b.txt" && grep -q "Iniciada por " "$tmp/b.txt"; then ok "the refused run names the holder"
    else falha "the refused run's message:"; cat "$tmp/b.txt"; fi
    iguais dupla
  else
    falha "two runs at once: exits $ra and $rb (0 and 5 expected)"; tail -n 3 "$tmp/a.txt" "$tmp/b.txt"
  fi
else
  falha "the first run never took the folder"; tail -n 5 "$tmp/a.txt"
fi

# A run killed midway.
instala morta
gera morta "$tmp/morta.txt"; pm=$!; pids+=("$pm")
if espera_trava morta; then
  sleep 0.5
  kill -9 "$pm"; wait "$pm" 2>/dev/null
  gera morta "$tmp/depois.txt"; pd=$!; pids+=("$pd")
  wait "$pd"; rd=$?
  if [ "$rd" = 0 ]; then ok "after a killed run the next one generates"; iguais morta
  else falha "after a killed run: exit $rd"; tail -n 5 "$tmp/depois.txt"; fi
else
  falha "the run to be killed never took the folder"; tail -n 5 "$tmp/morta.txt"
fi

resultado
