#!/bin/sh
# Installs the build in $1 into a scratch prefix and checks the installed tree: every installed
# binary finds its libraries beside itself, each engine library exports exactly the names its C
# header declares, and a C program built against the installed headers and libraries runs them
# over the card simulator. $2: this folder; $3: 1 when the build is sanitized.
set -eu
build=$1
here=$2
sanitized=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

bin=$prefix/bin
for f in ZXconvert libAurex32.so libW5Dlib.so libzx_engine_device.so; do
  test -f "$bin/$f" || { echo "not installed: bin/$f"; exit 1; }
  paths=$(readelf -d "$bin/$f" | grep -E 'RPATH|RUNPATH' || true)
  case $paths in
    *'(RUNPATH)'*'[$ORIGIN]'*) ;;
    *) echo "$f: run path not \$ORIGIN: $paths"; exit 1 ;;
  esac
  case $paths in *"$build"*) echo "$f: run path into the build tree: $paths"; exit 1 ;; esac
done

# The names each header declares, against the functions the library exports.
for pair in Aurex32.h:libAurex32.so W5DLIB.h:libW5Dlib.so; do
  header=${pair%%:*}
  lib=${pair#*:}
  test -f "$prefix/include/$header" || { echo "not installed: include/$header"; exit 1; }
  sed -n 's/^[a-z0-9_ ]*[ *]\([A-Za-z0-9_]*\)(.*);$/\1/p' "$prefix/include/$header" | sort >"$prefix/declared"
  nm -D --defined-only "$bin/$lib" | awk '{ print $3 }' | sort >"$prefix/exported"
  if ! cmp -s "$prefix/declared" "$prefix/exported"; then
    echo "$lib exports other names than $header declares:"
    diff "$prefix/declared" "$prefix/exported" || true
    exit 1
  fi
  test "$(wc -l <"$prefix/declared")" -eq 40 || { echo "$header: not 40 names"; exit 1; }
done

flags=
if [ "$sanitized" = 1 ]; then flags="-fsanitize=address,undefined"; fi
cc -std=c11 -Wall -Wextra -Werror $flags -I"$prefix/include" "$here/EngineLibsClient.c" -o "$prefix/client" \
  -L"$build/standins" -L"$bin" -lzxcardsimulator -lAurex32 -lW5Dlib -lzx_engine_device \
  -Wl,--enable-new-dtags -Wl,-rpath,"$bin:$build/standins"
# The engine libraries come from the prefix, not the build tree.
for lib in libAurex32.so libW5Dlib.so libzx_engine_device.so; do
  ldd "$prefix/client" | grep -q "$lib => $bin/$lib" || { echo "$lib not taken from the prefix"; ldd "$prefix/client"; exit 1; }
done
"$prefix/client"
