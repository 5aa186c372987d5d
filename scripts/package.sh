#!/usr/bin/env bash
# Builds the Debian package build/qor-file-manager_VERSION_ARCH.deb with CPack: the program
# with its help book, qorfm, the emulated panel and the card maker, the desktop entry and icon,
# man pages, bash completion and example systemd units. Builds only what the package holds,
# then checks the desktop entry and the package (desktop-file-validate, lintian).
# Install it with: sudo apt install ./build/qor-file-manager_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# Each tool the packaging uses, and the Debian package that brings it.
tools=(
  cmake:cmake cpack:cmake ninja:ninja-build g++:g++ pkg-config:pkg-config npm:npm
  convert:imagemagick gzip:gzip file:file dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev
  lintian:lintian desktop-file-validate:desktop-file-utils
)
missing=()
for t in "${tools[@]}"; do
  command -v "${t%%:*}" >/dev/null 2>&1 || missing+=("${t%%:*} (Debian package ${t#*:})")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "package: missing:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "package: scripts/install-deps.sh installs them" >&2
  exit 1
fi

scripts/build.sh QorFileManager qor_help_book qorfm qor-panel-sim qor-demo-card qor_package_files

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt 2>/dev/null || true)
if ! [[ $version =~ ^[0-9]+(\.[0-9]+)*$ ]]; then
  echo "package: cannot read the project's version from build/CMakeCache.txt (CMAKE_PROJECT_VERSION: '$version')" >&2
  exit 1
fi
deb=build/qor-file-manager_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd build && cpack -G DEB)
if [ ! -f "$deb" ]; then
  echo "package: cpack made no $deb" >&2
  exit 1
fi

echo "package: desktop-file-validate packaging/qor-file-manager.desktop"
desktop-file-validate packaging/qor-file-manager.desktop
echo "package: lintian $deb"
lintian_status=0
lintian --info "$deb" || lintian_status=$?
if [ "$lintian_status" -ne 0 ]; then
  echo "package: lintian found errors in $deb" >&2
  exit 1
fi
echo "package: $deb"
