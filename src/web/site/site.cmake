# Puts the site folder together around its index.html (page.cmake with
# SITE): the manifest and the icons beside it, and the service worker,
# which is told the version and the files it keeps, each by its name and
# its SHA-256: it serves a kept file only as these bytes.
#   cmake -DSOURCE=... -DVERSION=... -DFILES=name,name,... -DOUTPUT=... -P site.cmake
# SOURCE is src/web/site; OUTPUT the folder, which holds index.html.
# FILES: the files copied from SOURCE, beside index.html.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" FILES "${FILES}")
set(kept index.html)
foreach(name IN LISTS FILES)
  file(COPY_FILE ${SOURCE}/${name} ${OUTPUT}/${name} ONLY_IF_DIFFERENT)
  list(APPEND kept ${name})
endforeach()
# The cache's name: the version and a digest of every file kept, so that
# any change of them is a new version to the browsers that hold the last.
list(SORT kept)
set(sums "")
set(SITE_FILES "")
foreach(name IN LISTS kept)
  file(SHA256 ${OUTPUT}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
  if(NOT SITE_FILES STREQUAL "")
    string(APPEND SITE_FILES ", ")
  endif()
  string(APPEND SITE_FILES "\"${name}\": \"${sum}\"")
endforeach()
string(SHA256 digest "${sums}")
string(SUBSTRING ${digest} 0 12 digest)
set(SITE_VERSION "${VERSION}-${digest}")
configure_file(${SOURCE}/sw.js ${OUTPUT}/sw.js @ONLY)
