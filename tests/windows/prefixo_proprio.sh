#!/usr/bin/env bash
# prefixo_proprio.sh PROGRAM [ARGS...]: runs a Windows program under Wine in a Wine prefix
# of its own, made with the locale of the environment. Wine keeps the regional settings
# in the prefix and rewrites them when a process starts with another locale; a prefix
# born with the locale under test leaves no such change-over to race with.
set -uo pipefail
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/kavi-wine-regional.XXXXXX")"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$WINEPREFIX"' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
wine "$@"
