#!/usr/bin/env bash
# Builds the tools with the command that docs/developing.md gives, in a fresh copy of the project's files as they
# stand (committed or not, from a full or a shallow clone), configured as ./run.sh configures it, and checks that they
# run. Everything it writes stays in WORK, which it empties first.
set -euo pipefail
source_folder=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:?usage: tools_build.sh WORK}
rm -rf "$work"
mkdir -p "$work/clone"
# What a clone holds: the tracked files and those about to be, without any build or other ignored file.
git -C "$source_folder" ls-files -z --cached --others --exclude-standard |
    (cd "$source_folder" && while IFS= read -r -d '' file; do if [[ -e $file ]]; then printf '%s\0' "$file"; fi; done) |
    tar -C "$source_folder" --null -T - -cf - | tar -C "$work/clone" -xf -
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
