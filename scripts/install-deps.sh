#!/usr/bin/env bash
# Installs the Debian packages the build, the tests (mkfs.fat and mtools make their FAT images,
# fusefat mounts one for saves onto a file system without modes or owners, mkfs.btrfs makes the
# copy-on-write file system of the saving tests; openbox is the window manager of the
# window-placement and focus tests, xfwm4 (run under dbus-run-session) the one of the focus
# tests that activates a dialog's owner itself, weston the Wayland compositor of the menu-key
# tests; zip and python3 write the archives of the ZIP recovery tests; desktop-file-utils
# checks the installed menu entry; xclip is the other program on the clipboard tests' clipboard), the
# benchmarks, the fuzzing (clang and its fuzzer and sanitizer run-time) and the Debian package
# (`cpack -G DEB` finds the program's library dependencies with file and dpkg-dev's
# dpkg-shlibdeps) need, when any is missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libwxgtk3.2-dev libgtk-3-dev libx11-dev zlib1g-dev
          libdisasm-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-dejavu-core
          clang libclang-rt-14-dev dosfstools mtools fusefat btrfs-progs openbox xfwm4 dbus-daemon
          weston zip python3 desktop-file-utils file dpkg-dev xclip)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
"${SUDO[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
