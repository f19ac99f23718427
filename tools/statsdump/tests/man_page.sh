#!/usr/bin/env bash
# man_page.sh STATSDUMP MAN_PAGE JSON_SHAPE: the page formats without a
# warning, every option and exit status that --help lists appears in it, and
# so does every member of --explain --json's shape (explain_json.py).
set -euo pipefail
statsdump=$1 page=$2 shape=$3

warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi

# Each option or exit status line of the help begins "  --NAME" or "  N "; in
# the page each is the tag of a paragraph (the line after .TP), with each
# "-" written "\-".
options=$("$statsdump" --help | sed -n -E 's/^  (--[a-z]*|[0-9]+ ).*/\1/p')
[ "$(wc -l <<<"$options")" -ge 10 ] || { echo "--help lists too little: $options"; exit 1; }
tags=$(awk 'previous == ".TP" { print $2 } { previous = $0 }' "$page")
status=0
for option in $options; do
  if ! grep -q -x -F -- "${option//-/\\-}" <<<"$tags"; then
    echo "$page does not describe $option"
    status=1
  fi
done
# Each member is named in bold, alone on its line or followed by punctuation.
for name in $(python3 "$shape" --members); do
  if ! grep -q -E "^\.BR? $name( |\$)" "$page"; then
    echo "$page does not describe the JSON member $name"
    status=1
  fi
done
exit $status
