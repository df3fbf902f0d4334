#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent: only what is missing is installed, so a second run takes seconds.
set -euo pipefail

PACKAGES=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev python3
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries of the service
  libboost-dev libboost-program-options-dev libboost-filesystem-dev libboost-thread-dev
  libboost-chrono-dev libboost-system-dev libboost-regex-dev libboost-serialization-dev
  libboost-date-time-dev
  # Boost's example portable output archive, built only into the older-form fixture generator
  libboost1.74-doc
  libssl-dev libunbound-dev liblmdb-dev librandomx-dev libhidapi-dev libsodium-dev rapidjson-dev
  # desktop wallet
  qt6-base-dev qt6-declarative-dev qt6-multimedia-dev qt6-l10n-tools qt6-tools-dev libzxing-dev libqrcodegencpp-dev
  # the QML modules the desktop wallet's pages import at run time, and those Qt's own dialogs and
  # controls import: the file dialog's folder model, the shapes of the controls' selection frame
  # (tests/gui/pages/qml_packages.py holds this list against the imports)
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript
  qml6-module-qt-labs-folderlistmodel qml6-module-qtquick-shapes
  # Qt's own catalogues: the buttons of Qt's dialogs in the Czech and German interface
  qt6-translations-l10n
  # Qt's image formats beyond its own (WebP among the QR pictures the wallet reads)
  qt6-image-formats-plugins
  # opening a web page from the wallet (Qt runs xdg-open)
  xdg-utils
  # Qt Quick Test for the pages' tables
  qml6-module-qttest
  # desktop wallet tests: an X server where offscreen is not enough (the clipboard), input and
  # screenshots, QR reading, a fixed font, and a Digest-protected CGI server standing in for the service
  xvfb xdotool imagemagick zbar-tools fonts-dejavu-core lighttpd
  # desktop wallet services: autostart entries, QR pictures, the notice sound, key derivation
  desktop-file-utils qrencode sox argon2 python3-argon2 python3-cryptography
  # test helpers: a local signed DNS zone, file locks, pseudo-terminals
  nsd ldnsutils dns-root-data util-linux coreutils jq tzdata
  # outside references for the crypto and archive tests
  python3-pycryptodome python3-nacl python3-protobuf
  # the collation the contacts are ordered by, from ICU itself
  python3-icu
  # a second tar (bsdtar) whose listings the desktop wallet's node archive checks are judged on
  libarchive-tools
  # reading the shared ring database from outside: Python's LMDB binding and mdb_stat/mdb_dump
  python3-lmdb lmdb-utils
  # statistics of the decoy picker against reference distributions
  python3-scipy python3-numpy
  # the calendar reference of the round consensus tests
  python3-dateutil
  # clients against the TCP server and the TLS checks
  curl openssl
  # Digest login from Python's requests
  python3-requests
  # a Digest-protected server for the HTTP client's tests (mod_auth_digest, htdigest);
  # tests start their own instance on a free loopback port
  apache2 apache2-utils
  # proxies and servers the proxy and download tests start on their own free
  # loopback ports (SOCKS bytes from PySocks, microsocks, dante, ssh -D, nginx)
  python3-socks microsocks dante-server openssh-server nginx-light
  # voice notes: the multimedia backend with Ogg/Opus, its AAC decoder (notes in MP4 and .m4a
  # notice sounds), and the tests' tools (encoders, frame counts, a null audio sink, sealed boxes
  # and X25519 from outside)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  sox lame ffmpeg pulseaudio python3-cryptography
  # the altar symbols' strokes drawn a second time, by cairo
  python3-cairo
  # the save dialog's tests: a stick's FAT file system stood in for by a FUSE mount
  # (fusepy on libfuse2, which mounts by itself where the tests run as root)
  python3-fusepy
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Servers among the packages (nsd, apache2, dante, sshd, nginx, lighttpd) serve tests only, which start their own
# instances on free loopback ports: keep the packages from starting system daemons.
POLICY=/usr/sbin/policy-rc.d
if [ ! -e "$POLICY" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$POLICY" >/dev/null
  $SUDO chmod 755 "$POLICY"
  trap '$SUDO rm -f "$POLICY"' EXIT
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
