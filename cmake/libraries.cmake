# The third-party libraries, as imported targets that each folder links by
# name: SQLite::SQLite3, kelvane::csv, kelvane::minizip, kelvane::zlib,
# kelvane::expat, kelvane::nettle, kelvane::acl and kelvane::attr, and
# libmdb's headers and soname.
#
# They are linked statically by default: each shared library a program
# needs costs its start a search, a mapping and its relocations, and
# `kelvane --version` with them all cost twice a C++ hello world. Their
# licences allow it (Kelvane's whole source is public, so it can be rebuilt
# against a changed library, as the LGPL asks of libcsv, libacl, libattr and
# Nettle; packaging/copyright says so). -DKELVANE_STATIC_LIBRARIES=OFF links
# them as shared libraries, for a distribution that wants one copy of each.
# zlib and Expat stay shared either way: Debian tracks every copy of those
# two for their security fixes, and lintian refuses a package that holds one.
#
# libmdb is never linked: database/access loads it when the first Access
# file is opened (access/mdb_library.cpp), so a run on any other table
# loads neither it nor glib, and a user's libmdb stays replaceable.
option(KELVANE_STATIC_LIBRARIES
       "Link SQLite, libcsv, minizip, zlib, Expat, Nettle, libacl and libattr statically" ON)

# An imported target `target` for the library `name` (libNAME.a, or the
# shared libNAME, always with SHARED), whose header `header` gives its
# include folder; LINK names what it needs in turn.
function(kelvane_library target name header)
  cmake_parse_arguments(PARSE_ARGV 3 arg "SHARED" "" "LINK")
  if(KELVANE_STATIC_LIBRARIES AND NOT arg_SHARED)
    find_library(KELVANE_STATIC_${name} NAMES lib${name}.a REQUIRED)
    set(location ${KELVANE_STATIC_${name}})
  else()
    find_library(KELVANE_SHARED_${name} NAMES ${name} REQUIRED)
    set(location ${KELVANE_SHARED_${name}})
  endif()
  find_path(KELVANE_HEADER_${name} ${header} REQUIRED)
  add_library(${target} UNKNOWN IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${location}
    INTERFACE_INCLUDE_DIRECTORIES ${KELVANE_HEADER_${name}}
    INTERFACE_LINK_LIBRARIES "${arg_LINK}")
endfunction()

find_package(Threads REQUIRED)
kelvane_library(kelvane::zlib z zlib.h SHARED)
kelvane_library(kelvane::csv csv csv.h)
kelvane_library(kelvane::minizip minizip minizip/unzip.h LINK kelvane::zlib)
kelvane_library(kelvane::expat expat expat.h SHARED)
kelvane_library(kelvane::nettle nettle nettle/sha2.h)
kelvane_library(kelvane::attr attr attr/libattr.h)
kelvane_library(kelvane::acl acl sys/acl.h)

# The tests and benchmarks link SQLite::SQLite3 as well: one copy, whichever.
find_package(SQLite3 REQUIRED)
if(KELVANE_STATIC_LIBRARIES)
  find_library(KELVANE_STATIC_sqlite3 NAMES libsqlite3.a REQUIRED)
  set_target_properties(SQLite::SQLite3 PROPERTIES
    IMPORTED_LOCATION ${KELVANE_STATIC_sqlite3}
    INTERFACE_LINK_LIBRARIES "m;Threads::Threads;${CMAKE_DL_LIBS}")
endif()

# libmdb: its headers (and glib's, which they include) to compile against,
# and the soname to load.
pkg_check_modules(LIBMDB REQUIRED libmdb)
find_library(KELVANE_LIBMDB mdb HINTS ${LIBMDB_LIBRARY_DIRS} REQUIRED)
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${KELVANE_LIBMDB} OUTPUT_VARIABLE libmdb_headers
                RESULT_VARIABLE objdump_status)
string(REGEX MATCH "SONAME +([^ \n]+)" libmdb_soname "${libmdb_headers}")
if(NOT objdump_status EQUAL 0 OR NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "cannot read the soname of ${KELVANE_LIBMDB}")
endif()
set(KELVANE_LIBMDB_SONAME ${CMAKE_MATCH_1})
# The folder libmdb is installed in, where the package's dependency on it
# is looked up (packaging/deb.cmake).
get_filename_component(KELVANE_LIBMDB_FOLDER ${KELVANE_LIBMDB} DIRECTORY)
