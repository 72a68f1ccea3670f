#!/usr/bin/env bash
# The manual page of vislin-draw knows every option that --help lists, and formats without
# warnings. Usage: manpage.sh VISLIN_DRAW MANPAGE
set -euo pipefail
tool=$1
page=$2
missing=()
for option in $("$tool" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  # In roff source a minus is written \-.
  grep -qF -- "${option//-/\\-}" "$page" || missing+=("$option")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "FAIL: not in $page: ${missing[*]}" >&2
  exit 1
fi
if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 || true)
  [ -z "$warnings" ] || { echo "FAIL: groff: $warnings" >&2; exit 1; }
fi
echo "every option of --help is in the manual page"
