#!/usr/bin/env bash
# Fails when a layer includes a header of a layer above it or of a sibling,
# or when POSIX headers are included outside the two rooms that touch the
# system (platform/ and terminal/) and the two mains.
#
# Order, lowest first: text; platform (the file system); terminal (it may
# use the signals of platform/) and archive (the bundle format, over the
# file layer), siblings; screen; licence and copy, siblings; driver and
# tool; testing.
set -u
cd "$(dirname "$0")/../src"
rank() {
  case "$1" in
    text) echo 0 ;; platform) echo 1 ;; terminal) echo 2 ;; archive) echo 2 ;;
    screen) echo 3 ;; licence|copy) echo 4 ;; driver|tool) echo 5 ;; testing) echo 6 ;;
    *) echo 9 ;;
  esac
}
# Two layers of one rank that may not include each other.
siblings() {
  case "$1:$2" in
    licence:copy|copy:licence|terminal:archive|archive:terminal) return 0 ;;
  esac
  return 1
}
status=0
while IFS= read -r line; do
  file=${line%%:*}
  layer=${file%%/*}
  included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
  [ "$included" = "$line" ] && continue
  # Tests (and the fixtures of a layer's tests) may use the shared test doubles.
  [[ ( "$file" == *_test.cpp || "$file" == *_test_kit.h ) && "$included" = testing ]] && continue
  if [ "$(rank "$included")" -gt "$(rank "$layer")" ] || siblings "$layer" "$included"; then
    echo "layering: $file includes $included/"; status=1
  fi
done < <(grep -rn '#include "' --include='*.h' --include='*.cpp' . | sed 's|^\./||')
if grep -rln -E '#include <(n?curses|unistd|fcntl|sys/)' --include='*.h' --include='*.cpp' . |
   sed 's|^\./||' | grep -v -E '^(platform|terminal|testing|driver/sfx_main|driver/musl_runtime|tool/tool_main)' ; then
  echo "layering: system headers used outside platform/ and terminal/"; status=1
fi
# The stub keeps off the C++ library's streams and locales: they are most of
# the C++ library's size, and on musl they do not even link. The tool and
# the tests may use them.
if grep -rln -E '#include <(iostream|istream|ostream|sstream|fstream|iomanip|locale|regex)>' \
     --include='*.h' --include='*.cpp' . | sed 's|^\./||' |
   grep -v -E '^(tool|testing)/|_test\.cpp$|_test_kit\.h$' ; then
  echo "layering: streams or locales in the stub's code"; status=1
fi
exit $status
