#!/usr/bin/env bash
# Installs what is missing, builds, and runs a program from build/bin/ (the editor by default).
#   ./run.sh [program [arguments...]]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
prog="${1:-editor}"
[ $# -gt 0 ] && shift
if [ ! -x "build/bin/$prog" ]; then
  echo "No program '$prog' in build/bin. Programs built so far:" >&2
  ls build/bin 2>/dev/null | sed 's/^/  /' >&2 || true
  exit 1
fi
exec "build/bin/$prog" "$@"
