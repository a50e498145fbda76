#!/usr/bin/env bash
# Formats the C++ sources in place, or with --check only reports those that need it.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
[[ ${1:-} == --check ]] && mode=(--dry-run --Werror)
find src tests bench fuzz tools \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 -P4 -n64 clang-format "${mode[@]}"
