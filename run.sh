#!/usr/bin/env bash
# Installs what is missing, builds Reelpost and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/steps.sh

scripts/setup.sh program
build release OFF reelpost
exec build/reelpost
