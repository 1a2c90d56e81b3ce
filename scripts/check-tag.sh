#!/usr/bin/env bash
# Checks that a release tag names this commit's version: the tag must be
# v<version>, with <version> the project's (CMakeLists.txt) and the newest
# entry of CHANGELOG.md. The release workflow runs it before it builds, so
# that no release is published under another version's name.
#
# usage: scripts/check-tag.sh TAG   (v1.0.0, say); exit status 1 on a mismatch
set -eu
cd "$(dirname "$0")/.."
if [ $# -ne 1 ]; then
  echo "usage: scripts/check-tag.sh TAG" >&2
  exit 2
fi
tag=$1
version=$(sed -n 's/^project(kakolink VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
newest=$(sed -n 's/^## \[\([0-9][^]]*\)\] - [0-9-]*$/\1/p' CHANGELOG.md | head -n 1)
if [ -z "$version" ]; then
  echo "no project version in CMakeLists.txt" >&2
  exit 1
fi
if [ "$tag" != "v$version" ]; then
  echo "the tag $tag is not v$version, the project's version (CMakeLists.txt)" >&2
  exit 1
fi
if [ "$newest" != "$version" ]; then
  echo "the newest entry of CHANGELOG.md is '$newest', not $version" >&2
  exit 1
fi
echo "$tag: version $version"
