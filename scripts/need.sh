# Sourced by the other scripts: `need PACKAGE...` makes sure the named
# Debian packages are there. Where dpkg and apt-get exist, it installs the
# missing ones (as root, quietly) and does nothing when all are present.
# Elsewhere (macOS, the BSDs, other Linux distributions) it names them once,
# so that their counterparts can be installed by hand, and goes on: the
# build then stops by itself if a tool is really missing.
need() {
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "note: no dpkg/apt-get here; this step uses the counterparts of: $*" >&2
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: ${missing[*]} (install them with apt-get as root)" >&2
    return 1
  fi
  # One line says what is installed; apt's own output goes to a log, shown
  # only when installing fails.
  echo "installing ${missing[*]}" >&2
  local log status=0
  log=$(mktemp)
  {
    if [ -z "${_need_updated:-}" ]; then
      _needUpdate && _need_updated=1
    fi &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout="$kAptLockSeconds" "${missing[@]}"
  } >"$log" 2>&1 </dev/null || status=$?
  if [ "$status" != 0 ]; then
    cat "$log" >&2
    echo "installing ${missing[*]} failed" >&2
  fi
  rm -f "$log"
  return "$status"
}

# How long apt-get waits for another apt-get or dpkg to let go of its lock:
# installing waits through apt's own option; updating, whose lock of the
# package lists that option does not cover, tries again.
kAptLockSeconds=600
_needUpdate() {
  local waited=0 said
  while true; do
    said=$(apt-get update -qq -o DPkg::Lock::Timeout="$kAptLockSeconds" 2>&1) && break
    if ! grep -q 'Could not get lock' <<<"$said" || [ "$waited" -ge "$kAptLockSeconds" ]; then
      echo "$said"
      return 1
    fi
    sleep 5
    waited=$((waited + 5))
  done
  echo "$said"
}

# What every build and test of the Linux program needs.
kBuildPackages=(cmake make g++ libgtest-dev python3 libc-bin)

# `configure PRESET [ARGS...]` configures a preset and fails, showing what
# CMake said, when configuring fails or warns: the one check that no
# configure step of the project warns.
configure() {
  local log
  log=$(cmake --preset "$@" 2>&1) || { echo "$log"; return 1; }
  if grep -q 'CMake Warning' <<<"$log"; then
    echo "$log"
    echo "configuring $1 warned"
    return 1
  fi
}
