#!/bin/sh
# Installs the bench corpus: free game textures from Debian's neverball-common package
# (about 25 MB installed). Needs root for apt-get; does nothing when already installed.
set -eu
ROOT=/usr/share/games/neverball
if [ -f "$ROOT/png/jupiter.png" ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "fetch-corpus.sh: run as root (apt-get install neverball-common)" >&2
  exit 1
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends neverball-common
