# cpack -G ZIP in the Windows build makes the archive of the .exe, with the
# license and the README (CMakeLists.txt installs them there). It is CPack's
# only package: the Debian packages come from debian/ with sbuild, and the
# RPMs from packaging/rpm/ with rpmbuild (tools/package/, docs/packaging.md),
# each the one route to its format, as a distribution builds it.
if(WIN32)
  set(CPACK_PACKAGE_NAME monte-carlo-pi)
  set(CPACK_PACKAGE_VENDOR "monte-carlo-pi developers")
  set(CPACK_PACKAGE_CONTACT "monte-carlo-pi developers <maintainers@monte-carlo-pi.invalid>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "estimate pi by a Monte Carlo hit-or-miss experiment")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY monte-carlo-pi)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()

# The versions that debian/changelog and the man page name are project()'s.
if(BUILD_TESTING)
  add_test(NAME Packaging.VersionsAreTheProjectVersion
    COMMAND ${CMAKE_COMMAND} -DACTION=check -DVERSION=${PROJECT_VERSION}
      -P ${PROJECT_SOURCE_DIR}/cmake/PackageMetadata.cmake)
  set_tests_properties(Packaging.VersionsAreTheProjectVersion PROPERTIES
    SKIP_REGULAR_EXPRESSION "skipped: ")
endif()
