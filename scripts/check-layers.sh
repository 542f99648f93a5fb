#!/usr/bin/env bash
# Fails when a layer includes a header of a layer above it, or when curses or
# POSIX headers are included outside platform/.
set -u
cd "$(dirname "$0")/../src"
rank() {
  case "$1" in
    text) echo 0 ;; platform) echo 1 ;; archive) echo 2 ;; screen) echo 3 ;;
    licence|copy) echo 4 ;; driver|tool) echo 5 ;; testing) echo 6 ;; *) echo 9 ;;
  esac
}
status=0
while IFS= read -r line; do
  file=${line%%:*}
  layer=${file%%/*}
  included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
  [ "$included" = "$line" ] && continue
  # Tests may use the shared test doubles.
  [[ "$file" == *_test.cpp && "$included" = testing ]] && continue
  if [ "$(rank "$included")" -gt "$(rank "$layer")" ] ||
     { [ "$layer" = licence ] && [ "$included" = copy ]; } ||
     { [ "$layer" = copy ] && [ "$included" = licence ]; }; then
    echo "layering: $file includes $included/"; status=1
  fi
done < <(grep -rn '#include "' --include='*.h' --include='*.cpp' . | sed 's|^\./||')
if grep -rln -E '#include <(n?curses|unistd|fcntl|sys/)' --include='*.h' --include='*.cpp' . |
   sed 's|^\./||' | grep -v -E '^(platform|testing|driver/sfx_main|tool/tool_main)' ; then
  echo "layering: system headers above used outside platform/"; status=1
fi
exit $status
