#!/usr/bin/env bash
# Installs what is missing, builds Quillon in Release, lays out build/Quillon/ and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j"$(nproc)"
# The program never creates its registry; lay the default one when there is none.
[ -f "$root/build/Quillon/Registry.ini" ] || cp "$root/scripts/Registry.ini" "$root/build/Quillon/Registry.ini"
exec "$root/build/Quillon/Quillon" "$@"
