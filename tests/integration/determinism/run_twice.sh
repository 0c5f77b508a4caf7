#!/usr/bin/env bash
# run_twice.sh MARROWGATE SCRIPT: plays SCRIPT twice, each run in a fresh folder, and fails unless both
# traces are the same line for line. The script seeds the game itself.
set -u
game=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in first second; do
  mkdir "$work/$run"
  (cd "$work/$run" && "$game" --headless --script "$script" --trace-scene >"$work/$run.trace" 2>"$work/$run.err")
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "the $run run ended with $status:"; cat "$work/$run.err"; exit 1
  fi
done
# A trace that never reached the ending room or carries no digests would compare equal for nothing.
grep -q '^[0-9]* room 25 ' "$work/first.trace" || { echo "the trace never reaches the ending room"; exit 1; }
grep -q '^[0-9]* nodes ' "$work/first.trace" || { echo "the trace holds no scene digests"; exit 1; }
if ! diff -u "$work/first.trace" "$work/second.trace" >"$work/diff"; then
  echo "the two runs differ:"; head -40 "$work/diff"; exit 1
fi
echo "$(wc -l <"$work/first.trace") trace lines, the same in both runs"
