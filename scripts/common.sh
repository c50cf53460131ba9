# What the scripts share. Sourcing it moves to the root of the project.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(getconf _NPROCESSORS_ONLN)
build_packages=(g++ make cmake libblitz0-dev libhwy-dev libpng-dev libcli11-dev libgtest-dev
  libgmock-dev)

as_root() {
  if [[ $EUID == 0 ]]; then "$@"; else sudo "$@"; fi
}

# install_missing PACKAGE...: on a system without apt, they are the user's to provide.
install_missing() {
  command -v apt-get >/dev/null || return 0
  local package name missing=()
  for package in "$@"; do
    # A bare name would also match the package of another architecture.
    [[ $package == *:* ]] && name=$package || name=$package:$(dpkg --print-architecture)
    [[ $(dpkg-query -W -f '${db:Status-Status}\n' "$name" "$package:all" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0
  echo "Installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]: everything, unless targets are named.
build() {
  local preset=$1
  shift
  install_missing "${build_packages[@]}"
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build --preset "$preset" --parallel "$jobs" ${1:+--target "$@"}
}
