# Sourced by scripts/run and scripts/test: installs the Debian packages the build needs.
TB_PACKAGES=(build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsndfile1-dev libsamplerate0-dev
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libpng-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  libaubio-dev libebur128-dev libx11-dev desktop-file-utils appstream
  libfluidsynth-dev fluid-soundfont-gm libdbus-1-dev)

tb_install_deps() {
  local missing=()
  local p
  for p in "${TB_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "These Debian packages are missing and I cannot install them (not root, no sudo):" >&2
      echo "  ${missing[*]}" >&2
      echo "Ask an administrator to run: apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq || true
  if ! "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; then
    echo "apt-get could not install: ${missing[*]}" >&2
    echo "Install them by hand (apt-get install ${missing[*]}) and run this again." >&2
    return 1
  fi
}

tb_jobs() { nproc 2>/dev/null || echo 2; }
