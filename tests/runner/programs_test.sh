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
    echo "did not fail cleanly: $*" >&2 && cat complaint >&2 && exit 1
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
# Standard output that cannot be written is a failure, and a closed descriptor is named so.
fails "cannot write standard output: No space left on device" \
  "$gallery" --look selective-median --input "$card" --output looks >/dev/full
fails "cannot write standard output: Bad file descriptor" \
  "$gallery" --look selective-median --input "$card" --output looks >&-
fails "cannot write /dev/stdout: Bad file descriptor" "$run" "$card" /dev/stdout >&-

# The output is written through links and descriptors, and keeps its owner and mode.
ln -s linked/target.png dangling.png && mkdir linked
"$run" "$card" dangling.png
[[ -L dangling.png ]]
cmp smooth.png linked/target.png
: >held.png
inode=$(stat -c %i held.png)
"$run" "$card" /dev/fd/3 3<>held.png
cmp smooth.png held.png
[[ $(stat -c %i held.png) == "$inode" ]]
"$run" "$card" /dev/stdout | cmp smooth.png -
# Its own descriptor in any spelling, and the shell's, which is its standard output too, are
# written into as they stand.
for spelling in /dev/stdout /proc/thread-self/fd/1 '/proc/$$/fd/1' '/proc/$$/task/$$/fd/1'; do
  printf HEADER >appended.png
  bash -c 'exec >>appended.png; "$1" "$2" '"$spelling"'; :' - "$run" "$card"
  cmp <(printf HEADER && cat smooth.png) appended.png
done
echo old >owned.png && chmod 640 owned.png
if [[ $(id -u) == 0 ]]; then chown 4321:4321 owned.png; fi
before=$(stat -c '%u:%g %a' owned.png)
"$run" "$card" owned.png
[[ $(stat -c '%u:%g %a' owned.png) == "$before" ]]
cmp smooth.png owned.png
if ls -A | grep -q '^\.pellum'; then echo "a draft was left" && exit 1; fi

# The colour chunks of the input are kept, and none is added: the sample has none, the card sRGB.
"$gallery" --look selective-median --output plain
if grep -qa sRGB plain/selective-median.png; then echo "sRGB was added" && exit 1; fi
grep -qa sRGB looks/selective-median.png
