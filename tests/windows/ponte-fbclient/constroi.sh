#!/usr/bin/env bash
# constroi.sh OUT_DIR: builds the bridge into OUT_DIR: fbclient.dll.so (the Wine built-in
# module) and fbclient.dll (the stub Windows finds; name it in KAVI.INI's DLL key, with
# WINEDLLPATH=OUT_DIR). Needs wine64-tools, a Linux C++ compiler and firebird-dev.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
mkdir -p "$out"
header=/usr/include/firebird/IdlFbInterfaces.h
python3 "$here/gera.py" "$header" "$out/ponte_gerada.inc"
"${KAVI_HOST_CXX:-c++}" -std=c++17 -O1 -fPIC -Wall -Wno-unused-function -I"$out" -c "$here/ponte.cpp" -o "$out/ponte.o"
winegcc -c -O1 -Wall "$here/caminho.c" -o "$out/caminho.o"
wineg++ -shared -o "$out/fbclient.dll" "$out/ponte.o" "$out/caminho.o" "$here/fbclient.def" -ldl
winebuild --dll --fake-module -m64 -E "$here/fbclient.def" -F fbclient.dll -o "$out/fbclient.dll"
