#!/usr/bin/env bash
# Runs every benchmark program of a build folder.
set -euo pipefail
for b in "$1"/bench/*_bench; do [ -x "$b" ] && "$b"; done
