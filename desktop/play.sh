#!/usr/bin/env bash
# Starts the desktop game from a build folder.
set -euo pipefail
exec "$1/desktop/marrowgate"
