#!/usr/bin/env bash
# Redraws the pictures of resources/Graphics (they are committed; run this only to change them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -fPIC "$root/scripts/make_pictures.cpp" -o "$tmp/make_pictures" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make_pictures" "$root/resources/Graphics"
