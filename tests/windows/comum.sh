# Shared by the Windows test scripts (sourced): the tally, Windows paths, KAVI.INI.
falhas=0; passou=0
ok() { passou=$((passou + 1)); echo "ok: $1"; }
falha() { falhas=$((falhas + 1)); echo "FALHA: $1"; }
win() { winepath -w "$1" 2>/dev/null; }
# kavi_ini DLL WINDOWS_BASE_FOLDER FILE: a KAVI.INI as Windows programs write it
# (Windows-1252, CR LF) naming that client library and database folder.
kavi_ini() {
  printf '[KAVI]\r\nAno=2016\r\nDLL=%s\r\nCaminho_Base_Dados=%s\\\r\n' "$1" "$2" | iconv -f UTF-8 -t WINDOWS-1252 > "$3"
}
# The tally's last line and the script's status.
resultado() {
  echo "$passou passed, $falhas failed"
  [ "$falhas" = 0 ]
}
