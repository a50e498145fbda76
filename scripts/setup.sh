#!/usr/bin/env bash
# Installs whatever is missing of the named sections of packages.txt, and the npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh

packages_of() {
    sed 's/#.*//' packages.txt | awk -v section="[$1]" '/^\[/ { inside = ($1 == section); next } inside'
}

is_present() {
    if [[ $1 == *:* ]] && command -v "${1#*:}" >/dev/null; then return 0; fi
    [[ $(dpkg-query -W -f='${db:Status-Status}' "${1%%:*}" 2>/dev/null) == installed ]]
}

as_root() {
    if [[ $EUID -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

missing=()
for section in "$@"; do
    for package in $(packages_of "$section"); do
        is_present "$package" || missing+=("${package%%:*}")
    done
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    step "updating the package lists" as_root apt-get update -q
    step "installing packages" as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -qy --no-install-recommends "${missing[@]}"
fi

if ! cmp -s package-lock.json node_modules/.installed-lock; then
    step "installing npm packages" npm ci --ignore-scripts --no-audit --no-fund
    cp package-lock.json node_modules/.installed-lock
fi
