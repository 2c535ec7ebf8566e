# The Debian package: `cpack -G DEB` in the build folder writes
# kelvane_<version>_<arch>.deb. Its dependencies come from dpkg-shlibdeps,
# so they follow whatever libraries the programs link: `kelvane` in bin/,
# and the window program it starts, kelvane-window, in libexec/kelvane/;
# and libmdb's, which they load.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelvane developers")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/kelvane/kelvane)
# Apache-2.0 for Kelvane's own code. A .deb has no licence field: Debian
# reads the licence from /usr/share/doc/kelvane/copyright (packaging/
# copyright, machine-readable, "License: Apache-2.0" with SPDX ids), which
# also lists what the programs link. The package test checks that it, the
# metainfo and LICENSE agree.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "apply parameter changes from a database table to parameter files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries linked statically (cmake/libraries.cmake) are in the
# programs and need no package. libmdb is loaded when an Access file is
# opened, so dpkg-shlibdeps does not see it: its dependency is the one its
# package's shlibs file gives for its soname, as dpkg-shlibdeps would write,
# and CPack adds the computed ones to it.
function(kelvane_loaded_library_depends soname folder out)
  execute_process(COMMAND dpkg-query -S ${folder}/${soname} OUTPUT_VARIABLE owner
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND owner MATCHES "^([^ ]+): ")
    execute_process(COMMAND dpkg-query --control-show ${CMAKE_MATCH_1} shlibs OUTPUT_VARIABLE shlibs
                    RESULT_VARIABLE status ERROR_QUIET)
  endif()
  # The line "libmdb 3 libmdb3 (>= 1.0.0+dfsg)" for the soname libmdb.so.3.
  string(REGEX REPLACE "^(.+)\\.so\\.(.+)$" "\\1 \\2" key ${soname})
  if(NOT status EQUAL 0 OR NOT "\n${shlibs}" MATCHES "\n${key} ([^\n]+)")
    message(WARNING "no package of ${folder}/${soname} found: the Debian package will not depend on it")
    return()
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
kelvane_loaded_library_depends(${KELVANE_LIBMDB_SONAME} ${KELVANE_LIBMDB_FOLDER} CPACK_DEBIAN_PACKAGE_DEPENDS)
# The project's list, which reaches every maintainer (docs/DEVELOPING.md says
# why); whoever builds a package for others names themselves with
# -DKELVANE_DEB_MAINTAINER=. A plain variable, so that it shadows the
# placeholder an older build folder keeps in its cache under CPack's name.
set(KELVANE_DEB_MAINTAINER "Kelvane developers <kelvane@groups.io>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVANE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above this as the synopsis line and indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kelvane applies parameter changes to the plain-text input files of
simulation models. The changes are rows of one table in an Access database
(.mdb, .accdb), a SQLite file or a CSV file: which file, which line, which
number on that line, and the new text. For every file named in the table it
makes a backup copy, then replaces just those numbers and leaves every
other byte of the file as it was.
.
It has a small window and runs unattended from the command line, also on
machines without a display; the command line does not load the GUI
libraries.")

include(CPack)
