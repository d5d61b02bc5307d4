#!/usr/bin/env bash
# Builds everything and runs the whole test suite (unit and end-to-end).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_all
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
