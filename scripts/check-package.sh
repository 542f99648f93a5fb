#!/usr/bin/env bash
# Builds the Debian package and checks it with lintian: no error, no
# warning. By default the package is made as the README makes it (Release,
# here in its own folder build-package/); CI names the tree test.sh has
# just built (build-test), whose installed files are the same programs,
# stripped.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh lintian
tree=${1:-build-package}
if [ ! -f "$tree/CMakeCache.txt" ]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUNDLET_TESTS=OFF >/dev/null
fi
rm -f "$tree"/bundlet_*.deb
cmake --build "$tree" --target package
deb=$(ls "$tree"/bundlet_*.deb)
echo "lintian $deb"
lintian --fail-on error,warning --display-info "$deb"
