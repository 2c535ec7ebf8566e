# The Debian package: `cpack -G DEB` in the build folder writes
# kelvane_<version>_<arch>.deb. Its dependencies come from dpkg-shlibdeps,
# so they follow whatever libraries the programs link: `kelvane` in bin/,
# and the window program it starts, kelvane-window, in libexec/kelvane/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "apply parameter changes from a database table to parameter files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvane developers <kelvane@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above this as the synopsis line and indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kelvane applies parameter changes to the plain-text input files of
simulation models. The changes are rows of one table in an Access database
(.mdb, .accdb) or a SQLite file: which file, which line, which number on
that line, and the new text. For every file named in the table it makes a
backup copy, then replaces just those numbers and leaves every other byte
of the file as it was.
.
It has a small window and runs unattended from the command line, also on
machines without a display; the command line does not load the GUI
libraries.")

include(CPack)
