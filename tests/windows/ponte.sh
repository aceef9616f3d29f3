# Sourced by the tests that run kavi-siope-gerar.exe on real databases through the client
# bridge, called as NAME WINDOWS_BIN LINUX_BUILD BRIDGE_DIR: a Wine prefix of their own in
# $tmp, the demo maker of the Linux build, the tally (comum.sh). `limpa` ends the prefix's
# processes and removes $tmp; a test with more to stop sets its own EXIT trap calling it.
bin="$1"; linux="$2"; ponte="$3"
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
export WINEPREFIX="$tmp/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEDLLPATH="$ponte"
export FIREBIRD_LOCK="$tmp/lock" KAVI_MAKE_DEMO="$linux/fixtures/kavi-make-demo"
limpa() { wineserver -k >/dev/null 2>&1; rm -rf "$tmp"; }
trap limpa EXIT
mkdir -p "$FIREBIRD_LOCK"
. "$(dirname "$0")/comum.sh"
wineboot -i >/dev/null 2>&1
