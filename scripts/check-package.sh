#!/usr/bin/env bash
# Builds the Debian package as the README does (Release, here in its own
# folder build-package/) and checks it with lintian: no error, no warning.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh lintian
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUNDLET_TESTS=OFF >/dev/null
cmake --build build-package --target package
deb=$(ls -t build-package/bundlet_*.deb | head -n1)
echo "lintian $deb"
lintian --fail-on error,warning --display-info "$deb"
