#!/usr/bin/env bash
# Refuses an include that points up the layers: every source file under the tree's root may
# include headers of its own layer and of the layers its row below allows, nothing else. Qt is
# for framework/ui only. Prints each offending line; exit 1 when there is one.
#
#   scripts/check-layers.sh [root]
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"

# The framework's base: files, exceptions, texts and boxes, below any window.
base_units='object|exception|file_exception|framework_strings|string_table|strings|message_box|command_line|command_ids|file|archive|file_find|wildcard_match|profile'

# The layer of a path relative to the root; empty for paths outside the table.
layer_of() {
  case "$1" in
    platform/win32/*) echo platform_win32 ;;
    platform/vfw/*) echo platform_vfw ;;
    framework/ui/*) echo framework_ui ;;
    framework/*)
      if [[ "${1#framework/}" =~ ^($base_units)\.(h|cpp)$ ]]; then echo framework_base; else echo framework; fi ;;
    seal/mesker_main.cpp | export/main.cpp) echo program ;;
    seal/signature/*) echo seal_signature ;;
    seal/signing/*) echo seal_signing ;;
    seal/engine/*) echo seal_engine ;;
    seal/*) echo seal_core ;;
    export/*) echo export_core ;;
    tools/*) echo tools ;;
    client/*) echo client ;;
  esac
}

# The layers a layer may include besides its own.
allowed_below() {
  case "$1" in
    platform_win32) echo "" ;;
    platform_vfw) echo "platform_win32" ;;
    framework_base) echo "platform_win32" ;;
    framework) echo "framework_base platform_win32" ;;
    framework_ui) echo "framework framework_base platform_win32 qt" ;;
    seal_signature) echo "framework_base platform_win32" ;;
    seal_engine) echo "framework_base platform_win32" ;;
    seal_signing) echo "seal_engine seal_signature framework_base platform_win32" ;;
    seal_core) echo "seal_engine seal_signature seal_signing framework framework_base platform_win32" ;;
    export_core) echo "framework framework_base platform_vfw platform_win32" ;;
    program) echo "seal_core seal_engine seal_signature seal_signing export_core framework_ui framework framework_base platform_vfw platform_win32" ;;
    tools) echo "seal_engine seal_signature seal_signing framework_base platform_vfw platform_win32" ;;
    client) echo "platform_win32" ;;
  esac
}

# The layer of an included header: a path from the root, else from the including file's folder.
target_layer() {
  local from=$1 header=$2
  if [[ -e "$root/$header" ]]; then layer_of "$header"
  elif [[ -e "$root/$(dirname "$from")/$header" ]]; then layer_of "$(dirname "$from")/$header"
  fi
}

failures=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/}
  layer=$(layer_of "$rel")
  [[ -n "$layer" ]] || continue
  allowed=" $layer $(allowed_below "$layer") "
  while IFS=: read -r line text; do
    if [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      header=${BASH_REMATCH[1]}
      to=$(target_layer "$rel" "$header")
    elif [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*/)?Q[A-Za-z]+\> ]]; then
      header=${text#*<}; header=${header%%>*}
      to=qt
    else
      continue
    fi
    if [[ -n "$to" && "$allowed" != *" $to "* ]]; then
      echo "$rel:$line: $layer includes $header ($to)"
      failures=$((failures + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$root/platform" "$root/framework" "$root/seal" "$root/export" "$root/tools" "$root/client" \
           \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z)

if ((failures > 0)); then
  echo "$failures include(s) point up the layers"
  exit 1
fi
