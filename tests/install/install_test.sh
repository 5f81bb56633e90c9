#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs from there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/Mesker bin/Camrelay bin/sealcheck bin/winmsg bin/camfeed bin/camcaptions bin/camexport bin/mesker-open \
         share/mesker/launch-word share/applications/mesker.desktop share/applications/camrelay.desktop \
         share/man/man1/Mesker.1.gz share/man/man1/Camrelay.1.gz share/man/man1/sealcheck.1.gz share/man/man1/winmsg.1.gz \
         share/man/man1/camfeed.1.gz share/man/man1/mesker-open.1.gz share/man/man1/camcaptions.1.gz \
         share/man/man1/camexport.1.gz share/bash-completion/completions/sealcheck \
         share/bash-completion/completions/camcaptions share/bash-completion/completions/camexport \
         share/bash-completion/completions/winmsg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

"$prefix/bin/sealcheck" --help | grep -q -- '--seal'

# As man shows them: Mesker's caption keeps its four leading blanks at every width.
for width in 60 66 72 80 100; do
  MANWIDTH=$width man -l "$prefix/share/man/man1/Mesker.1.gz" 2>/dev/null | grep -q '"    Quorin Tamblex"' ||
    { echo "Mesker(1) at $width columns loses the caption's blanks"; exit 1; }
done
for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done
"$prefix/bin/winmsg" --help | grep -q 'userdata'

# The installed Mesker finds the installed launch word and seals a job unattended.
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOME="$work" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
head -c 5000 /dev/urandom >"$work/clip.avi"
timeout 60 "$prefix/bin/mesker-open" /ARUN /ADEL "$work/*.avi" 2>"$work/boxes.txt"
if grep -q 'Incorrect Password' "$work/boxes.txt"; then echo "the installed launch word was not found"; exit 1; fi
"$prefix/bin/sealcheck" "$work/clip.avi" | grep -q '^GOOD'
echo "installed tree works"
