# Symbolic links among the installed files: relative, so that the installed
# tree may be moved or staged under DESTDIR, and named in the install
# manifest like every installed file.
#   quillon_install_link(LINK TARGET)
# LINK is a path under the prefix, TARGET what the link holds (relative to
# LINK's folder): quillon_install_link(bin/Tonvik ../lib/cq-quillon/Tools/tonvik/Tonvik).
function(quillon_install_link link target)
  get_filename_component(_folder "${link}" DIRECTORY)
  set(_code [[
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@_folder@")
  file(CREATE_LINK "@target@" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@link@" SYMBOLIC)
  message(STATUS "Installing: $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@link@ -> @target@")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@link@")
]])
  string(CONFIGURE "${_code}" _code @ONLY)
  install(CODE "${_code}")
endfunction()
