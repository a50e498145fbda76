#!/usr/bin/env bash
# Builds the tools with the command that docs/developing.md gives, in a fresh clone of the project configured as
# ./run.sh configures it, and checks that they run.
set -euo pipefail
source_folder=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$source_folder" "$work/clone"
cd "$work/clone"
source scripts/steps.sh

# run.sh's own configuration, with a small target in place of the program.
read -r _ preset tests _ < <(grep -m1 '^build ' run.sh)
build "$preset" "$tests" platform_base

# The first block of commands under "## Tools".
command=$(awk '/^## Tools/ { tools = 1 } tools && /^```sh/ { inside = 1; next } inside && /^```/ { exit } inside' \
    docs/developing.md)
[[ -n $command ]] || { echo "no command under \"## Tools\" in docs/developing.md" >&2; exit 1; }
echo "$command"
bash -euo pipefail -c "$command"
for tool in movie-build as-compile; do
    status=0
    "build/tools/$tool" >/dev/null 2>&1 || status=$?
    # Without arguments, each says how it is used.
    [[ $status -eq 2 ]] || { echo "build/tools/$tool did not run (status $status)" >&2; exit 1; }
done
echo "the documented command built the tools"
