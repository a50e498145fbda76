#!/usr/bin/env bash
# Formats the C++ sources in place, or with --check only reports those that need it.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
[[ ${1:-} == --check ]] && mode=(--dry-run --Werror)
git ls-files -zco --exclude-standard "*.h" "*.cpp" | xargs -0 -P4 -n64 clang-format "${mode[@]}"
