# The version the program reports (src/core/ProgramVersion.h), for the
# package and the files installed with it, and the package's maintainer.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/core/ProgramVersion.h _quillon_version_line
     REGEX "kProgramVersion\\[\\] = \"[^\"]+\"")
string(REGEX MATCH "\"([^\"]+)\"" _ "${_quillon_version_line}")
set(QUILLON_VERSION "${CMAKE_MATCH_1}")
if(NOT QUILLON_VERSION)
  message(FATAL_ERROR "no kProgramVersion in src/core/ProgramVersion.h")
endif()
# The Debian revision of this packaging.
set(QUILLON_DEB_REVISION 1)
set(QUILLON_DEB_VERSION "${QUILLON_VERSION}-${QUILLON_DEB_REVISION}")
set(QUILLON_PACKAGE_MAINTAINER "The CQ_Quillon developers <maintainers@users.noreply.c-seed-cfc54206.example>"
    CACHE STRING "The Debian package's maintainer, \"Name <address>\"")
