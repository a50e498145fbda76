#!/usr/bin/env bash
# Installs what is missing, builds Reelpost and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/steps.sh

if [[ ! -f src/app/main.cpp ]]; then
    echo "error: the application is not written yet; ./test.sh builds and tests the libraries" >&2
    exit 1
fi
scripts/setup.sh program
build release OFF reelpost
exec build/reelpost
