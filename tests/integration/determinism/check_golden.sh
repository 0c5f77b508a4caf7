#!/usr/bin/env bash
# check_golden.sh MARROWGATE SCRIPT GOLDEN: plays SCRIPT once and fails unless its trace (room states,
# scenes, effects and a digest of every node on screen each second) is GOLDEN line for line. The same
# golden holds for every build of the game: debug and release here, and the page in chromium
# (tests/integration/web, case determinism). A change that moves anything on screen changes it: when
# that is meant, write the new one with update_golden.sh and say why in the commit.
set -u
game=$1
script=$2
golden=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$game" --headless --script "$script" --trace-scene >"$work/trace" 2>"$work/err")
status=$?
if [ "$status" -ne 0 ]; then
  echo "the run ended with $status:"; cat "$work/err"; exit 1
fi
digest=$(sha256sum <"$work/trace" | cut -d' ' -f1)
if ! diff -u "$golden" "$work/trace" >"$work/diff"; then
  echo "the trace (sha256 $digest) is not the golden one ($(sha256sum <"$golden" | cut -d' ' -f1)):"
  head -30 "$work/diff"
  echo "if the change is meant: tests/integration/determinism/update_golden.sh $game"
  exit 1
fi
echo "$(wc -l <"$work/trace") trace lines, sha256 $digest, the golden trace"
