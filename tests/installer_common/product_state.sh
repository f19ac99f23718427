# Sourced by the installer tests that run a real installer under Wine: one
# throwaway prefix at a time, and the product's state in it set row by row.
#   use_prefix HELPER DIR win32|win64   makes a fresh prefix (if not the one in use),
#                                       whose programs may open windows with no display
#   set_product VIEW VALUE              the product's INI file holding VALUE, and its
#                                       DataFolder value in the registry view VIEW
#                                       (32 or 64) only, or in none (-)
#   stop_prefix                         ends the prefix in use and removes it
export WINEDEBUG=-all LC_ALL=C.UTF-8
# No Mono or Gecko: the installers need neither, and asking for them slows wineboot.
export WINEDLLOVERRIDES="mscoree,mshtml="

prefix_helper= prefix_in_use=

use_prefix() {
  local dir=$2/prefix-$3
  [ "$prefix_in_use" = "$dir" ] && return 0
  stop_prefix
  prefix_helper=$1 prefix_in_use=$dir
  "$prefix_helper" create "$dir" "$3" >/dev/null 2>&1
  export WINEPREFIX=$dir
  # Wine's null display driver: a setup's wizard window is then made and
  # never shown, where without a display it could not be made at all. It
  # takes effect once the prefix's processes have ended.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
  timeout 60 wineserver -w
}

stop_prefix() {
  if [ -n "$prefix_in_use" ]; then
    "$prefix_helper" stop "$prefix_in_use"
    prefix_in_use=
  fi
}

set_product() {
  local view=$1 value=$2 key='HKLM\Software\QUELT Software\Quelt' other
  mkdir -p "$WINEPREFIX/drive_c/ProgramData/Quelt"
  printf '[Common]\r\nCompatibleInstall=%s\r\n' "$value" >"$WINEPREFIX/drive_c/ProgramData/Quelt/quelt5.ini"
  for other in 32 64; do
    wine reg delete "$key" /f "/reg:$other" >/dev/null 2>&1 || true
  done
  if [ "$view" != - ]; then
    wine reg add "$key" /v DataFolder /t REG_SZ /d 'C:\ProgramData\Quelt' /f "/reg:$view" >/dev/null
  fi
}
