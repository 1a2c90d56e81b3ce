#!/usr/bin/env bash
# Builds every package of this commit and writes them into dist/, beside a
# SHA256SUMS that covers them all:
#   kakolink_<version>_amd64.deb, kakolink_<version>_arm64.deb   Debian, Ubuntu
#   kakolink-<version>-Linux-x86_64.tar.gz,
#   kakolink-<version>-Linux-aarch64.tar.gz                      any Linux
#   kakolink-<version>-win64.zip                                 Windows
#   kakolink-<version>.html                                      any browser
#   kakolink-<version>-site.zip                                  the page as a site: phones
# The same commit gives the same bytes, in any folder, at any time and for
# any user: the packages' times are SOURCE_DATE_EPOCH, the commit's time
# unless it is set (the changelog's newest date outside a git checkout),
# and their files belong to root. Runs on an x86-64 Debian machine;
# installs what it needs there, as root.
#
# environment: KAKOLINK_HOMEPAGE, the project's address on its forge
# (https://host/owner/name; the release workflow passes the repository's),
# which the packages name as the place of new versions and bug reports;
# unset, they name no address.
set -eu
cd "$(dirname "$0")/.."
# The same bytes whatever the caller's locale: file names, texts and the
# order of dist/SHA256SUMS are read and written in UTF-8 and sorted by byte.
export LC_ALL=C.UTF-8
. scripts/need.sh
# dpkg-shlibdeps (dpkg-dev) and file find the libraries the .deb depends on.
need "${kBuildPackages[@]}" dpkg-dev file fakeroot g++-aarch64-linux-gnu libc6-dev-arm64-cross \
  g++-mingw-w64-x86-64-posix emscripten
# In a git checkout the packages' time is the commit's: git must be there.
if [ -e .git ]; then
  need git
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -e .git ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  else
    newest=$(sed -n 's/^## \[[0-9][^]]*\] - \([0-9-]*\)$/\1/p' CHANGELOG.md | head -n 1)
    SOURCE_DATE_EPOCH=$(date -u -d "$newest" +%s)
  fi
fi
export SOURCE_DATE_EPOCH
umask 022

presets=(package-deb-amd64 package-deb-arm64 package-static-x86_64 package-static-aarch64
  package-windows)
rm -rf dist
mkdir dist
for preset in "${presets[@]}"; do
  echo "== $preset"
  # A fresh build folder: nothing of an earlier build reaches the package.
  configure "$preset" --fresh -DKAKOLINK_HOMEPAGE="${KAKOLINK_HOMEPAGE:-}"
  cmake --build --preset "$preset" >/dev/null
  # Files in the archives belong to root whoever builds them.
  fakeroot cpack --preset "$preset" -B "$PWD/build/$preset/packages" >/dev/null
  find "build/$preset/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' \
    -o -name '*.zip' \) -exec cp {} dist/ \;
done
# The page is one file: no archive around it.
echo "== package-web"
configure package-web --fresh -DKAKOLINK_HOMEPAGE="${KAKOLINK_HOMEPAGE:-}"
cmake --build --preset package-web >/dev/null
version=$(sed -n 's/^project(kakolink VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
cp build/package-web/kakolink.html "dist/kakolink-$version.html"
# The site folder the same build made, with the licence, in a zip of fixed
# order and times.
python3 scripts/site_zip.py build/package-web/site "kakolink-$version-site" \
  "dist/kakolink-$version-site.zip" LICENSE
(cd dist && sha256sum -- * >SHA256SUMS && cat SHA256SUMS)
