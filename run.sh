#!/usr/bin/env bash
# Installs what is missing, builds, and runs a program from build/bin/ (the editor by default).
#   ./run.sh [program [arguments...]]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
named=$#
prog="${1:-editor}"
[ $# -gt 0 ] && shift
if [ ! -x "build/bin/$prog" ]; then
  echo "No program '$prog' in build/bin. Programs built so far (./run.sh <program> [arguments]):" >&2
  find build/bin -maxdepth 1 -type f -executable -printf "  %f\n" 2>/dev/null | sort >&2 || true
  # Without a name this only tells what exists; a named program that is missing is an error.
  [ "$named" -eq 0 ] && exit 0
  exit 1
fi
exec "build/bin/$prog" "$@"
