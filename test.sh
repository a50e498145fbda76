#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests. Arguments go to ctest: ./test.sh -R swf
set -euo pipefail
cd "$(dirname "$0")"
source scripts/steps.sh

scripts/setup.sh program tests
build release ON
step "testing" ctest --preset release --parallel "$(nproc)" "$@"
