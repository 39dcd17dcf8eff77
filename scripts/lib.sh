# Shared by the scripts: install what is missing, configure and build.
# Meant to be sourced; expects ROOT to be the source tree.

# Debian packages that building and running the viewer needs (the xcb
# platform plugin is what it runs on).
H12_VIEWER_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins
  libjpeg62-turbo-dev libx11-dev libxcb1-dev libxcb-shm0-dev
)
# What the tests and the benchmarks need besides: their libraries, and the
# private X server with its window manager that the window tests run on.
H12_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev libxtst-dev libxdamage-dev
  xvfb xauth openbox icewm x11-utils x11-xserver-utils fonts-dejavu-core
)
# Everything, for building and testing the whole tree.
H12_PACKAGES=("${H12_VIEWER_PACKAGES[@]}" "${H12_TEST_PACKAGES[@]}")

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

# h12_configure DIR BUILD_TYPE [cmake options...]
# Configures afresh, so that a reused build tree has the options given here
# and none that an earlier run (or a hand) left in its cache. What is built
# stays: only what the new options change gets rebuilt.
h12_configure() {
  local dir=$1 type=$2
  shift 2
  cmake --fresh -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
}

# h12_build DIR BUILD_TYPE [cmake options...]: configures, then builds everything.
h12_build() {
  h12_configure "$@"
  cmake --build "$1" --parallel "$(nproc)"
}
