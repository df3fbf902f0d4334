#!/usr/bin/env bash
# Installs the Debian packages whose word lists and dictionaries feed
# generate.py. Only the generator needs them: the build reads the checked-in
# output, so neither scripts/install-deps.sh nor CI installs these.
set -euo pipefail

PACKAGES=(
  python3
  python3-mnemonic   # curated 2048-word lists: English, Spanish, French, Italian, Japanese, Chinese
  wamerican-small wamerican wfrench wngerman wdutch witalian wspanish wportuguese
  hunspell-ru myspell-eo
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${PACKAGES[@]}"
