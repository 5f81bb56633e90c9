#!/usr/bin/env bash
# The layer check on a small tree of its own: it passes downward includes and the programs' use
# of the window layer, and refuses an upward include, the window layer in a program's core and Qt
# outside framework/ui, naming the offending line.
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree"/{platform/win32,framework/ui,seal/engine,export,tools/sealcheck,client}
touch "$tree"/platform/win32/types.h "$tree"/framework/win_app.h "$tree"/framework/ui/session.h
printf '#include "platform/win32/types.h"\n' >"$tree"/framework/message_box.h
printf '#include "framework/message_box.h"\n#include "platform/win32/types.h"\n' >"$tree"/framework/exception.cpp
printf '#include "framework/win_app.h"\n#include "framework/message_box.h"\n' >"$tree"/seal/mesker_doc.cpp
printf '#include "framework/ui/session.h"\n#include <QApplication>\n' >"$tree"/framework/ui/session.cpp
printf '#include "framework/ui/session.h"\n#include "seal/mesker_doc.h"\n' >"$tree"/seal/mesker_main.cpp
touch "$tree"/seal/mesker_doc.h "$tree"/client/requests.cpp
printf '#include "framework/message_box.h"\n' >"$tree"/seal/engine/seal_engine.h
printf '#include "seal/engine/seal_engine.h"\n' >"$tree"/tools/sealcheck/check.cpp

# Expects the check to refuse `file` once `line` is added to it, naming the file and line number.
expect_refused() {
  local file=$1 line=$2 saved out
  saved=$(cat "$tree/$file")
  printf '%s\n' "$line" >>"$tree/$file"
  local number
  number=$(wc -l <"$tree/$file")
  out=$(bash "$check" "$tree") && fail "$file with '$line' passed"
  grep -q "^$file:$number: " <<<"$out" || fail "the report does not name $file:$number: $out"
  printf '%s\n' "$saved" >"$tree/$file"
}

out=$(bash "$check" "$tree") || fail "a tree that only includes downward was refused: $out"
expect_refused framework/message_box.h '#include "framework/win_app.h"'
expect_refused framework/exception.cpp '#include "framework/ui/session.h"'
expect_refused seal/mesker_doc.cpp '#include "framework/ui/session.h"'
expect_refused seal/mesker_doc.cpp '#include <QtWidgets/QWidget>'
expect_refused platform/win32/types.h '#include "framework/message_box.h"'
expect_refused client/requests.cpp '#include "framework/message_box.h"'
expect_refused seal/engine/seal_engine.h '#include "framework/win_app.h"'
expect_refused seal/engine/seal_engine.h '#include "seal/mesker_doc.h"'
expect_refused tools/sealcheck/check.cpp '#include "seal/mesker_doc.h"'
out=$(bash "$check" "$tree") || fail "the tree was not restored: $out"
echo "the layer check refuses every upward include it was shown"
