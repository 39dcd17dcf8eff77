# Shared by the scripts: install what is missing, configure and build.
# Meant to be sourced; expects ROOT to be the source tree.

# Debian packages the build and the tests need.
H12_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libqt6widgets6
  libjpeg62-turbo-dev libx11-dev libxcb1-dev libxcb-shm0-dev libxtst-dev libxdamage-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth openbox icewm x11-utils x11-xserver-utils fonts-dejavu-core
)

h12_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs only what is not there yet, so a prepared machine needs no network.
h12_install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  h12_as_root apt-get update -qq
  h12_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# h12_build DIR BUILD_TYPE [cmake options...]
h12_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
