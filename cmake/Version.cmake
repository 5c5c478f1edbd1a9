# The program's version has one source: the project version of the root CMakeLists.txt. This
# writes it into a header both programs include, and checks that CHANGELOG.md has a release entry
# for it (the package's release list and the manual pages are made from that file).
# Names the program is known by outside its own windows (menu entry, icon, package).
set(PENDOLIA_APP_ID "org.pendolia.Pendolia" CACHE STRING
    "Reverse-DNS name of the menu entry, the icon and the AppStream metadata")
set(PENDOLIA_HOMEPAGE "https://pendolia.org/" CACHE STRING "The program's web page (package and AppStream)")
set(PENDOLIA_MAINTAINER "Pendolia <mantenimiento@pendolia.org>" CACHE STRING "Maintainer of the Debian package")

set(PENDOLIA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.hpp.in ${PENDOLIA_GENERATED_DIR}/pendolia/version.hpp @ONLY)
include_directories(${PENDOLIA_GENERATED_DIR})

# The releases of CHANGELOG.md, newest first: headings "## X.Y.Z - YYYY-MM-DD".
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md PENDOLIA_RELEASE_LINES REGEX "^## [0-9]+\\.[0-9]+\\.[0-9]+ - [0-9]+-[0-9]+-[0-9]+")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
if(NOT PENDOLIA_RELEASE_LINES)
  message(FATAL_ERROR "CHANGELOG.md has no release heading (## X.Y.Z - YYYY-MM-DD)")
endif()
list(GET PENDOLIA_RELEASE_LINES 0 _newest)
string(REGEX REPLACE "^## ([0-9.]+) - ([0-9-]+).*" "\\1" _newest_version "${_newest}")
string(REGEX REPLACE "^## ([0-9.]+) - ([0-9-]+).*" "\\2" PENDOLIA_RELEASE_DATE "${_newest}")
if(NOT _newest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest release of CHANGELOG.md is ${_newest_version}, the project version is "
                      "${PROJECT_VERSION}: add a heading \"## ${PROJECT_VERSION} - YYYY-MM-DD\" to CHANGELOG.md")
endif()
