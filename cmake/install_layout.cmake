# Where `make install` and the Debian packages put things, in one place:
#   commands               ${bindir}                          ravelnook, ravelnook-host, …
#   the extension          ${libexecdir}/ravelnook/           RavelNookFinder, Info.plist, entitlements
#   private libraries      ${libdir}/ravelnook/               found through the run path
#   file-manager modules   each file manager's module folder  (ravelnook_install_module)
#   data                   ${datadir}/ravelnook/, man1, bash completions, applications, D-Bus
include(GNUInstallDirs)

set(RAVELNOOK_EXTENSION_DIR "${CMAKE_INSTALL_LIBEXECDIR}/ravelnook")
set(RAVELNOOK_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/ravelnook")
set(RAVELNOOK_EXTENSION_INSTALL_PATH
  "${CMAKE_INSTALL_FULL_LIBEXECDIR}/ravelnook/RavelNookFinder")
# Run paths relative to the program ($ORIGIN), so an installation staged in a
# DESTDIR runs as well as the installed one.
file(RELATIVE_PATH RAVELNOOK_LIBDIR_FROM_BINDIR
  "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/ravelnook")
file(RELATIVE_PATH RAVELNOOK_LIBDIR_FROM_EXTENSION_DIR
  "${CMAKE_INSTALL_FULL_LIBEXECDIR}/ravelnook" "${CMAKE_INSTALL_FULL_LIBDIR}/ravelnook")
set(CMAKE_INSTALL_RPATH "$ORIGIN/${RAVELNOOK_LIBDIR_FROM_BINDIR}")

# Which folder a file-manager module goes to:
#   prefix  the file manager's module folder moved under CMAKE_INSTALL_PREFIX
#           (the same as "system" when the prefix is the file manager's own)
#   system  the file manager's own module folder, whatever the prefix
# A <NAME>_MODULE_DIR cache variable names a folder outright.
set(RAVELNOOK_MODULE_DIRS "prefix" CACHE STRING
  "Where file-manager modules are installed: prefix or system")
set_property(CACHE RAVELNOOK_MODULE_DIRS PROPERTY STRINGS prefix system)
set_property(GLOBAL PROPERTY RAVELNOOK_INSTALL_SUMMARY "")

function(ravelnook_install_summary line)
  set_property(GLOBAL APPEND PROPERTY RAVELNOOK_INSTALL_SUMMARY "${line}")
endfunction()

# Installs a command into the prefix's bin/.
function(ravelnook_install_command target)
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endfunction()

# Installs our shared libraries into the private library folder, where they
# find each other.
function(ravelnook_install_private_library)
  set_target_properties(${ARGN} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${ARGN} LIBRARY DESTINATION "${RAVELNOOK_PRIVATE_LIBDIR}")
endfunction()

# Installs the extension executable and its bundle files (read beside it).
function(ravelnook_install_extension target)
  set_target_properties(${target} PROPERTIES
    INSTALL_RPATH "$ORIGIN/${RAVELNOOK_LIBDIR_FROM_EXTENSION_DIR}")
  install(TARGETS ${target} RUNTIME DESTINATION "${RAVELNOOK_EXTENSION_DIR}")
  install(FILES ${ARGN} DESTINATION "${RAVELNOOK_EXTENSION_DIR}")
endfunction()

# ravelnook_install_module(TARGET target NAME "GNOME Files" PACKAGE libnautilus-extension-4
#                          VARIABLE extensiondir CACHE NAUTILUS_MODULE_DIR)
# Installs a file-manager module into the folder that file manager loads
# modules from (from its pkg-config file), as RAVELNOOK_MODULE_DIRS says, and
# notes in the summary whether the file manager will find it there.
function(ravelnook_install_module)
  cmake_parse_arguments(M "" "TARGET;NAME;PACKAGE;VARIABLE;CACHE" "" ${ARGN})
  pkg_get_variable(system_dir ${M_PACKAGE} ${M_VARIABLE})
  pkg_get_variable(package_prefix ${M_PACKAGE} prefix)
  if(system_dir STREQUAL "")
    message(FATAL_ERROR "${M_PACKAGE}.pc has no ${M_VARIABLE}: cannot tell where ${M_NAME} loads modules from")
  endif()
  set(chosen "${system_dir}")
  if(RAVELNOOK_MODULE_DIRS STREQUAL "prefix")
    string(LENGTH "${package_prefix}" length)
    string(SUBSTRING "${system_dir}" 0 ${length} head)
    if(head STREQUAL package_prefix)
      string(SUBSTRING "${system_dir}" ${length} -1 tail)
      set(chosen "${CMAKE_INSTALL_PREFIX}${tail}")
    endif()
  elseif(NOT RAVELNOOK_MODULE_DIRS STREQUAL "system")
    message(FATAL_ERROR "RAVELNOOK_MODULE_DIRS is prefix or system, not ${RAVELNOOK_MODULE_DIRS}")
  endif()
  # A folder given with -D<CACHE>=… stays; one this function chose follows
  # RAVELNOOK_MODULE_DIRS when that changes.
  if(NOT DEFINED ${M_CACHE} OR "${${M_CACHE}}" STREQUAL "${${M_CACHE}_CHOSEN}")
    set(${M_CACHE} "${chosen}" CACHE PATH "Folder the ${M_NAME} module is installed into" FORCE)
    set(${M_CACHE}_CHOSEN "${chosen}" CACHE INTERNAL "")
  endif()
  install(TARGETS ${M_TARGET} LIBRARY DESTINATION "${${M_CACHE}}")
  if(${M_CACHE} STREQUAL system_dir)
    ravelnook_install_summary("${M_NAME} module: ${${M_CACHE}}")
  else()
    ravelnook_install_summary("${M_NAME} module: ${${M_CACHE}} (${M_NAME} loads modules only from ${system_dir}: install with RAVELNOOK_MODULE_DIRS=system, or set ${M_CACHE}, for it to be found)")
  endif()
endfunction()

# A module its option turns off, e.g. ravelnook_module_left_out("Nemo" RAVELNOOK_NEMO):
# by default because the file manager's development files were not found
# (ravelnook_module_option).
function(ravelnook_module_left_out name option)
  if(${option}_PROBE_FOUND)
    ravelnook_install_summary("${name} module: left out (${option} is OFF)")
  else()
    ravelnook_install_summary("${name} module: left out (its development files were not found; install them and configure with -D${option}=ON)")
  endif()
endfunction()

function(ravelnook_print_install_summary)
  get_property(lines GLOBAL PROPERTY RAVELNOOK_INSTALL_SUMMARY)
  message(STATUS "Install summary (prefix ${CMAKE_INSTALL_PREFIX}):")
  message(STATUS "  commands: ${CMAKE_INSTALL_FULL_BINDIR}")
  message(STATUS "  extension: ${CMAKE_INSTALL_FULL_LIBEXECDIR}/ravelnook")
  foreach(line IN LISTS lines)
    message(STATUS "  ${line}")
  endforeach()
  # Said again when installing, where the one who installs reads it.
  string(REPLACE ";" "\n  " text "${lines}")
  install(CODE "message(STATUS \"Installed into ${CMAKE_INSTALL_PREFIX}:\n  ${text}\")")
endfunction()
