# What the packages say of themselves, each kept in one place: the version in
# project() of CMakeLists.txt, the changelog and the copyright in debian/.
# The RPMs take the changelog rewritten in RPM's form.
#
# Run as a script, from anywhere (the test suite and tools/package/rpm run
# it):
#
#   cmake -DACTION=check -DVERSION=X.Y.Z -P cmake/PackageMetadata.cmake
#     fails unless debian/changelog's latest upstream version and the man
#     page's are X.Y.Z; prints "skipped: ..." where the tree has no debian/
#     (the upstream tarball), which the test of the suite takes as a skip.
#   cmake -DACTION=spec -DOUTPUT=FILE -P cmake/PackageMetadata.cmake
#     writes the RPM spec, packaging/rpm/monte-carlo-pi.rpmbuild.in with the
#     project's version and the changelog filled in.
cmake_minimum_required(VERSION 3.25)

cmake_path(SET MCPI_SOURCE_DIR NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/..")

# mcpi_project_version(OUT): the version in project() of CMakeLists.txt, for
# the script, which has no project of its own.
function(mcpi_project_version out)
  file(READ "${MCPI_SOURCE_DIR}/CMakeLists.txt" text)
  if(NOT text MATCHES "project\\(monte-carlo-pi[ \t\r\n]+VERSION[ \t\r\n]+([0-9.]+)")
    message(FATAL_ERROR "CMakeLists.txt: no VERSION in project(monte-carlo-pi ...)")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# mcpi_debian_changelog_version(FILE OUT): the version of the latest entry of
# the Debian changelog FILE, as written (epoch and revision included).
function(mcpi_debian_changelog_version file out)
  file(STRINGS "${file}" first LIMIT_COUNT 1)
  if(NOT first MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^ )]+)\\) ")
    message(FATAL_ERROR "${file}: the first line is no changelog entry's: ${first}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# mcpi_upstream_version(VERSION OUT): a Debian version without its epoch and
# Debian revision, as dpkg reads them (the revision follows the last dash).
function(mcpi_upstream_version version out)
  string(REGEX REPLACE "^[0-9]+:" "" version "${version}")
  string(REGEX REPLACE "-[^-]*$" "" version "${version}")
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# mcpi_rpm_changelog(FILE OUT): the Debian changelog FILE as the %changelog
# of an RPM spec, newest first as in Debian's: each entry's header of date,
# author and version, its items as "- " lines and their continuations
# indented by two.
function(mcpi_rpm_changelog file out)
  file(STRINGS "${file}" lines)
  set(rpm "")
  set(version "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^ )]+)\\) ")
      set(version "${CMAKE_MATCH_1}")
      set(items "")
    elseif(line MATCHES "^  \\* (.*)$")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)$")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+ <[^>]+>)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      if(version STREQUAL "" OR items STREQUAL "")
        message(FATAL_ERROR "${file}: an entry without a version or items ends in: ${line}")
      endif()
      # RPM's date: weekday, month, day of two digits, year.
      set(author "${CMAKE_MATCH_1}")
      set(date "${CMAKE_MATCH_2} ${CMAKE_MATCH_4}")
      set(year "${CMAKE_MATCH_5}")
      set(day "0${CMAKE_MATCH_3}")
      string(REGEX REPLACE "^0*([0-9][0-9])$" "\\1" day "${day}")
      if(NOT rpm STREQUAL "")
        string(APPEND rpm "\n")
      endif()
      string(APPEND rpm "* ${date} ${day} ${year} ${author} - ${version}\n${items}")
      set(version "")
      set(items "")
    elseif(NOT line MATCHES "^[ \t]*$")
      message(FATAL_ERROR "${file}: a line of no form that the changelog has: ${line}")
    endif()
  endforeach()
  if(rpm STREQUAL "" OR NOT version STREQUAL "")
    message(FATAL_ERROR "${file}: no complete entry, or one without its closing line")
  endif()
  set(${out} "${rpm}" PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return()
endif()

if(ACTION STREQUAL "check")
  if(NOT VERSION)
    message(FATAL_ERROR "-DVERSION=X.Y.Z is missing")
  endif()
  set(problems "")
  set(changelog "${MCPI_SOURCE_DIR}/debian/changelog")
  if(EXISTS "${changelog}")
    mcpi_debian_changelog_version("${changelog}" debian_version)
    mcpi_upstream_version("${debian_version}" upstream)
    if(NOT upstream STREQUAL VERSION)
      list(APPEND problems "debian/changelog's latest entry is ${debian_version}, of upstream version ${upstream}")
    endif()
    # Parsed once here too, so that an entry that the RPMs cannot take shows.
    mcpi_rpm_changelog("${changelog}" rpm)
  endif()
  file(STRINGS "${MCPI_SOURCE_DIR}/docs/monte-carlo-pi.1" th REGEX "^\\.TH ")
  if(NOT th MATCHES "\"monte-carlo-pi ([^\"]+)\"")
    list(APPEND problems "docs/monte-carlo-pi.1: its .TH line names no \"monte-carlo-pi VERSION\"")
  elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    list(APPEND problems "docs/monte-carlo-pi.1 names version ${CMAKE_MATCH_1}")
  endif()
  if(problems)
    list(JOIN problems "; " problems)
    message(FATAL_ERROR "project() sets version ${VERSION}, but ${problems}")
  endif()
  if(NOT EXISTS "${changelog}")
    message("skipped: the man page names version ${VERSION}; this tree has no debian/changelog to check")
  else()
    message("debian/changelog (${debian_version}) and the man page name version ${VERSION}")
  endif()
elseif(ACTION STREQUAL "spec")
  if(NOT OUTPUT)
    message(FATAL_ERROR "-DOUTPUT=FILE is missing")
  endif()
  mcpi_project_version(VERSION)
  mcpi_debian_changelog_version("${MCPI_SOURCE_DIR}/debian/changelog" debian_version)
  mcpi_upstream_version("${debian_version}" upstream)
  if(NOT upstream STREQUAL VERSION)
    message(FATAL_ERROR "project() sets version ${VERSION}, debian/changelog's latest entry is ${debian_version}")
  endif()
  # The RPM's release is the Debian revision, so that both name one change alike.
  string(REGEX REPLACE "^.*-" "" RELEASE "${debian_version}")
  mcpi_rpm_changelog("${MCPI_SOURCE_DIR}/debian/changelog" CHANGELOG)
  string(STRIP "${CHANGELOG}" CHANGELOG)
  # Mode 644 whatever the checkout gave the template (git archive: 664).
  configure_file("${MCPI_SOURCE_DIR}/packaging/rpm/monte-carlo-pi.rpmbuild.in" "${OUTPUT}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
  message(FATAL_ERROR "-DACTION=check or -DACTION=spec")
endif()
