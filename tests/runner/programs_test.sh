#!/usr/bin/env bash
# programs_test.sh BUILD_DIR DATA_DIR: the programs as a user meets them.
set -euo pipefail
run=$1/pellum-run gallery=$1/pellum-gallery card=$2/card-rgb.png
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# fails WORDS COMMAND...: one line with those words, a bad status, and out.png as it was.
fails() {
  local words=$1
  shift
  echo precious >out.png
  if "$@" 2>complaint || [[ $(wc -l <complaint) != 1 || $(<out.png) != precious ]] ||
    ! grep -qF -- "$words" complaint; then
    echo "did not fail cleanly: $*" && cat complaint && exit 1
  fi
}

"$run" "$card" smooth.png
"$gallery" --look selective-median --input "$card" --output looks
cmp smooth.png looks/selective-median.png
"$run" --float "$card" float.png
if cmp -s smooth.png float.png; then echo "--float did nothing" && exit 1; fi

head -c 3000 "$card" >truncated.png
echo "no picture" >text.png
fails "missing.png: No such file" "$run" missing.png out.png
fails "truncated" "$run" truncated.png out.png
fails "not a PNG" "$run" text.png out.png
fails "cannot write nowhere/out.png" "$run" "$card" nowhere/out.png
fails "--radius" "$run" --radius 0 "$card" out.png
fails "--strength" "$run" --strength nan "$card" out.png
fails "--colour" "$run" --colour "$card" out.png
fails "stipple-dots" "$gallery" --look sepia --output looks
