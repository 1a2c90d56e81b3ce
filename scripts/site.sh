#!/usr/bin/env bash
# Builds the site alone, as scripts/package.sh builds it (the package-web
# preset), into build/package-web/site/: the folder to put on a web host.
# The Pages workflow publishes it. Installs what it needs on Debian, as
# root.
#
# environment: KAKOLINK_HOMEPAGE, the project's address on its forge, which
# the page names as the place of new versions and bug reports
set -eu
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
. scripts/need.sh
need "${kBuildPackages[@]}" emscripten
configure package-web --fresh -DKAKOLINK_HOMEPAGE="${KAKOLINK_HOMEPAGE:-}"
cmake --build --preset package-web >/dev/null
echo "the site: build/package-web/site"
