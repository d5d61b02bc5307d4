#!/usr/bin/env bash
# Builds everything and runs the demo game.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_all
DEMO="$BUILD/examples/starcatch"
if [ -d "$DEMO" ]; then
  exec "$BUILD/bin/orvane" "$@" "$DEMO"
else
  exec "$BUILD/bin/orvane" "$@"
fi
