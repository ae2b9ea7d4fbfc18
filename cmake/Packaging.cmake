# The Debian package: cpack -G DEB in a build folder makes cq-quillon_*.deb of
# what cmake --install puts under /usr (see src/app/CMakeLists.txt and
# data/CMakeLists.txt for the layout).
include(${PROJECT_SOURCE_DIR}/cmake/QuillonVersion.cmake)

set(CPACK_PACKAGE_NAME cq-quillon)
set(CPACK_PACKAGE_VERSION ${QUILLON_VERSION})
set(CPACK_PACKAGE_VENDOR "The CQ_Quillon developers")
set(CPACK_PACKAGE_CONTACT "${QUILLON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music collection organizer and audio file tester")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME cq-quillon)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILLON_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLON_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, found from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Tonvik loads FFmpeg's libraries itself, for old APE files only, so no
# binary names them: recommended, for the majors it was built against. F1
# opens the manual through xdg-open (xdg-utils), and Qt's own Russian (the
# standard buttons, the folder browser) comes with qt6-translations-l10n.
set(_recommends xdg-utils qt6-translations-l10n)
foreach(_lib libavutil libavcodec libavformat)
  string(REGEX MATCH "^[0-9]+" _major "${FFMPEG_${_lib}_VERSION}")
  if(_major)
    list(APPEND _recommends "${_lib}${_major}")
  endif()
endforeach()
list(JOIN _recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description under the summary line; CPack indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"CQ_Quillon finds the album folders under a start folder and shows every album
and its files in one table. It renames albums, tracks, CD images and CUE sheets
after name templates, fills the tags of MP3, Ogg, FLAC, APE, WavPack and MPC
files and CUE sheets, and deletes unwanted files by name masks. Every
operation also runs without a window, for scripts. The window speaks Russian.
.
Tonvik, installed with it, decodes FLAC, APE, MP3, Ogg Vorbis and WavPack
files on every processor core and reports which are damaged, and where.")

# A stripped install (CPack's, or cmake --install --strip) also drops the
# compiler's notes from the programs, as Debian's dh_strip does: the
# .comment section names the compiler and its version, of use to no one.
if(CMAKE_STRIP)
  set(_strip_code [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_binary lib/cq-quillon/CQ_Quillon lib/cq-quillon/Tools/tonvik/Tonvik)
      set(_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${_binary}")
      if(EXISTS "${_file}")
        execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note "${_file}"
                        RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
          message(FATAL_ERROR "could not strip the notes of ${_file}")
        endif()
      endif()
    endforeach()
  endif()
]])
  string(CONFIGURE "${_strip_code}" _strip_code @ONLY)
  install(CODE "${_strip_code}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/tonvik_[^/]*/")
include(CPack)
