#!/usr/bin/env bash
# The installed client library as a controller's author meets it: the header alone compiles,
# the README's controller (this folder's controller/controller.cpp, the same text) builds out of
# tree through pkg-config and through CMake's package, and each build records a frame with a
# real Camrelay, judged by ffprobe. The installed camfeed records with a relative OUTPUT_DIR.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
camrelay=
cleanup() { [ -n "$camrelay" ] && kill "$camrelay" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

# The README's snippet is the controller, byte for byte.
awk '/^<!-- controller.cpp -->$/ { take = 1; next } take && /^```cpp$/ { on = 1; next }
     on && /^```$/ { exit } on { print }' "$root/README.md" >"$work/readme.cpp"
cmp -s "$work/readme.cpp" "$here/controller/controller.cpp" || {
  diff "$here/controller/controller.cpp" "$work/readme.cpp" || true; fail "the README's controller differs"; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name camrelay-client.pc)
[ -n "$pc" ] || fail "camrelay-client.pc not installed"
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir camrelay-client)
soname=$(readelf -d "$libdir/libcamrelay-client.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libcamrelay-client.so.1 ] || fail "SONAME: $soname"

# The header needs nothing but itself and the standard library, C++17.
echo '#include <camrelay/client.h>' >"$work/alone.cpp"
c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" "$work/alone.cpp"

# A library built with the sanitizers wants programs built with them (their runtime first).
sanitize=
if readelf -d "$libdir/libcamrelay-client.so" | grep -q 'libasan'; then sanitize="-fsanitize=address,undefined"; fi
mkdir "$work/pc" "$work/src"
cp "$here/controller/controller.cpp" "$here/controller/CMakeLists.txt" "$work/src/"
c++ -std=c++17 -Wall -Wextra -Werror $sanitize "$work/src/controller.cpp" $(pkg-config --cflags --libs camrelay-client) \
    -Wl,-rpath,"$libdir" -o "$work/pc/controller"
cmake -S "$work/src" -B "$work/cm" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
cmake --build "$work/cm" >/dev/null

export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/station"
(cd "$work/station" && exec "$prefix/bin/Camrelay") 2>"$work/boxes.txt" &
camrelay=$!
for _ in $(seq 100); do "$prefix/bin/winmsg" find Camrelay >/dev/null && break; sleep 0.1; done

for controller in "$work/pc/controller" "$work/cm/controller"; do
  out=$("$controller" "$work/station") || fail "$controller: $out"
  [ "$(echo "$out" | sed -E 's/^frame: [1-9][0-9]* bytes/frame: N bytes/')" = \
    "$(printf 'open: done\nframe: N bytes stored\ncaption: 6 bytes stored\nclose: done')" ] || fail "$controller: $out"
  probe=$(ffprobe -v error -count_packets -show_entries stream=codec_name,width,height,nb_read_packets \
            -of csv=p=0 "$work/station/cam0.avi")
  [ "$probe" = "$(printf 'mpeg4,320,240,1\nunknown,N/A,N/A,1')" ] || fail "$controller: cam0.avi: $probe"
done

# camfeed takes a relative OUTPUT_DIR from its own folder, and names a missing one.
mkdir "$work/recordings"
(cd "$work" && "$prefix/bin/camfeed" --cameras 1 --seconds 1 station recordings) >"$work/feed.txt" ||
  fail "camfeed: $(cat "$work/feed.txt")"
grep -qx 'camera 0: 10 of 10 frames stored, [0-9]* bytes after compression' "$work/feed.txt" || fail "$(cat "$work/feed.txt")"
[ -s "$work/recordings/cam1.avi" ] || fail "camfeed recorded nowhere"
if (cd "$work" && "$prefix/bin/camfeed" station no-such-folder) 2>"$work/feed-err.txt"; then fail "camfeed went on"; fi
grep -q 'the output folder no-such-folder does not exist' "$work/feed-err.txt" || fail "$(cat "$work/feed-err.txt")"

"$prefix/bin/winmsg" send Camrelay WM_CLOSE >/dev/null
wait "$camrelay"; camrelay=
[ ! -s "$work/boxes.txt" ] || fail "boxes: $(cat "$work/boxes.txt")"
echo "installed client library: header alone, pkg-config and CMake builds record with Camrelay"
