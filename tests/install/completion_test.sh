#!/usr/bin/env bash
# The bash completions of sealcheck, camcaptions, camexport and winmsg, loaded by bash-completion as a user's
# shell loads them, against the built tools: options as each tool's --help names them (an
# option added to the help is completed with no change to the completion), files, winmsg's
# commands and message names.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -f /usr/share/bash-completion/bash_completion ] || { echo "bash-completion is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files/clips" "$work/newer"
touch "$work/files/a.avi" "$work/files/B.AVI" "$work/files/notes.txt"
# A sealcheck whose help names an option of a later version.
cat >"$work/newer/sealcheck" <<'HELP'
#!/bin/sh
printf 'Usage: sealcheck [OPTION]... FILE...\n  -r, --recursive  folders\n      --signature=FILE  verify a signature too\n'
HELP
chmod +x "$work/newer/sealcheck"

cat >"$work/complete.sh" <<'SCRIPT'
source /usr/share/bash-completion/bash_completion
for f in "$COMPLETIONS"/*; do source "$f"; done
# The completions of the line's last word, sorted, on one line.
complete_line() {
    COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local fn
    fn=$(complete -p "$1" | sed -E 's/.*-F ([^ ]+).*/\1/')
    "$fn" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}
SCRIPT
fails=0
expect() {  # expect WANT WORDS...: the completions of WORDS are WANT
  local want=$1; shift
  local got
  got=$(cd "$work/files" && LC_ALL=C COMPLETIONS="$root/docs/completion" bash -c 'source "$0"; complete_line "$@"' "$work/complete.sh" "$@")
  [ "$got" = "$want" ] || { echo "completing '$*': '$got', expected '$want'"; fails=$((fails + 1)); }
}
# includes WANT WORDS...: the completions of WORDS hold every word of WANT (and maybe more: the
# options other versions add).
includes() {
  local want=$1; shift
  local got word
  got=" $(cd "$work/files" && LC_ALL=C COMPLETIONS="$root/docs/completion" bash -c 'source "$0"; complete_line "$@"' "$work/complete.sh" "$@") "
  for word in $want; do
    [[ $got == *" $word "* ]] || { echo "completing '$*': '$got' lacks '$word'"; fails=$((fails + 1)); }
  done
}
export PATH="$build/bin:$PATH"
expect "--files-from=" sealcheck --fi
includes "--any-file --files-from= --force --help --ignore-unsealed --jobs= --json --null --quiet --recursive --seal --status --version" sealcheck --
includes "--allowed-signers= --require-signature --sign-agent --sign-key=" sealcheck --
expect "" sealcheck -j ""
includes "-0 -j -q -r --seal" sealcheck -
expect "- B.AVI a.avi clips notes.txt" sealcheck --files-from ""
expect "B.AVI a.avi clips notes.txt" sealcheck --seal ""
includes "--json --srt --vtt" camcaptions --
expect "B.AVI a.avi clips" camcaptions ""
includes "--help --version" camexport --
expect "B.AVI a.avi clips" camexport ""
expect "clips" camexport a.avi ""
expect "" camexport a.avi a.mkv ""
expect "B.AVI a.avi clips" camexport -- ""
expect "--help --timeout --version find post send userdata" winmsg ""
expect "WM_CAM_CLOSE WM_CAM_OPEN WM_CAM_WRITE" winmsg send Camrelay WM_CAM_
expect "WM_CLOSE" winmsg --timeout 100 post "    Quorin Tamblex" WM_CLO
expect "" winmsg find ""
PATH="$work/newer:$PATH" expect "--recursive --signature=" sealcheck --
[ "$fails" -eq 0 ] || exit 1
echo "completions: options from each tool's help, files, winmsg's commands and messages"
