#!/bin/sh
# Installs what building and testing libvesk needs on Debian 12: the build
# tools and GoogleTest, clang with its libFuzzer runtime for the fuzz targets,
# and valgrind. Idempotent: installs only what is missing.
set -e
packages="cmake ninja-build g++ libgtest-dev binutils clang libclang-rt-14-dev valgrind"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
