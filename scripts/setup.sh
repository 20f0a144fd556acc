#!/bin/sh
# Installs what building and testing libvesk needs on Debian 12; with
# --bench, also what the benchmarks need. Idempotent: installs only what is
# missing.
set -e
packages="cmake ninja-build g++ libgtest-dev binutils"
if [ "${1:-}" = "--bench" ]; then
    packages="$packages pkg-config libbenchmark-dev rapidjson-dev libtoml11-dev libconfig++-dev"
fi
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
