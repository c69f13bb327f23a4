# cpack -G DEB in a build directory makes the Debian package, cpack -G RPM the
# RPM; cpack -G ZIP in the Windows build the archive of the .exe.
set(CPACK_PACKAGE_NAME monte-carlo-pi)
set(CPACK_PACKAGE_VENDOR "monte-carlo-pi developers")
set(CPACK_PACKAGE_CONTACT "monte-carlo-pi developers <maintainers@monte-carlo-pi.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "estimate pi by a Monte Carlo hit-or-miss experiment")
set(CPACK_PACKAGE_DESCRIPTION
  "monte-carlo-pi draws 100,000,000 random points in the unit square, counts\n"
  "those inside the quarter circle and reports four times their share as an\n"
  "estimate of pi, with an accuracy figure and the error, in Polish (ASCII).\n"
  "Its random source is AES-128 in counter mode, keyed with the start second.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY monte-carlo-pi)
if(NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP Productivity/Scientific/Math)
# RPM summaries start with a capital, Debian's with a small letter.
set(CPACK_RPM_PACKAGE_SUMMARY "Estimate pi by a Monte Carlo hit-or-miss experiment")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The same bytes from every build of the same commit, given SOURCE_DATE_EPOCH
# (the commit's time, say): rpmbuild takes that second for the build time and
# for every later file time, rather than the clock, and a fixed build host.
set(CPACK_RPM_SPEC_MORE_DEFINE
  "%define packager ${CPACK_PACKAGE_CONTACT}"
  "%define _buildhost reproducible"
  "%define source_date_epoch_from_changelog 0"
  "%define use_source_date_epoch_as_buildtime 1"
  "%define clamp_mtime_to_source_date_epoch 1")
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE ${CPACK_RPM_SPEC_MORE_DEFINE})
# The man page directories belong to the filesystem package, not to this one.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1)
# Directories as CMake made them would follow the umask of the build.
set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The changelog and the copyright are debian/'s, the one source of each, which
# the source package's build installs its own way: here they go into CPack's
# packages alone, not with a plain cmake --install, and the RPM takes the
# changelog rewritten in its own form (cmake/PackageMetadata.cmake). A tree
# without debian/, as the upstream tarball is, packages without them.
if(NOT WIN32 AND EXISTS ${PROJECT_SOURCE_DIR}/debian/changelog)
  include(PackageMetadata)
  set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
  set(compressed ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${GZIP_EXECUTABLE} -9n -c ${changelog} > ${compressed}
    DEPENDS ${changelog}
    COMMENT "Compressing debian/changelog")
  add_custom_target(compressed_changelog ALL DEPENDS ${compressed})
  install(FILES ${compressed} ${PROJECT_SOURCE_DIR}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT package-docs EXCLUDE_FROM_ALL)
  # The lintian overrides of the Debian package, in the .deb alone.
  install(FILES ${PROJECT_SOURCE_DIR}/debian/monte-carlo-pi.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME monte-carlo-pi
    COMPONENT deb-docs EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};package-docs;/")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "@PROJECT_BINARY_DIR@;@PROJECT_NAME@;deb-docs;/")
endif()
]] @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  mcpi_rpm_changelog(${changelog} rpm_changelog)
  # Written only when it changes, so that CPack's inputs keep their times.
  set(written "")
  if(EXISTS ${PROJECT_BINARY_DIR}/rpm-changelog)
    file(READ ${PROJECT_BINARY_DIR}/rpm-changelog written)
  endif()
  if(NOT written STREQUAL rpm_changelog)
    file(WRITE ${PROJECT_BINARY_DIR}/rpm-changelog "${rpm_changelog}")
  endif()
  set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
  set(CPACK_RPM_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DOCDIR}/copyright")
endif()

# The versions that debian/changelog and the man page name are project()'s.
if(BUILD_TESTING)
  add_test(NAME Packaging.VersionsAreTheProjectVersion
    COMMAND ${CMAKE_COMMAND} -DACTION=check -DVERSION=${PROJECT_VERSION}
      -P ${PROJECT_SOURCE_DIR}/cmake/PackageMetadata.cmake)
  set_tests_properties(Packaging.VersionsAreTheProjectVersion PROPERTIES
    SKIP_REGULAR_EXPRESSION "skipped: ")
endif()

include(CPack)
