# What is installed besides programs: manual pages (built from scdoc), bash
# completions, the JSON Schemas, the licence.
find_program(SCDOC scdoc)
if(NOT SCDOC)
  message(FATAL_ERROR "scdoc not found: it builds the manual pages (Debian package scdoc; scripts/install-deps installs it)")
endif()

set(RAVELNOOK_COMMANDS ravelnook ravelnook-host ravelnook-defaults ravelnook-menu)
set(manual_pages)
foreach(command IN LISTS RAVELNOOK_COMMANDS)
  set(source ${PROJECT_SOURCE_DIR}/doc/man/${command}.1.scd)
  set(page ${CMAKE_BINARY_DIR}/man/${command}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${SCDOC} < ${source} > ${page}
    DEPENDS ${source}
    COMMENT "Manual page ${command}(1)"
    VERBATIM)
  list(APPEND manual_pages ${page})
  install(FILES ${page} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES ${PROJECT_SOURCE_DIR}/completion/${command}
    DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${manual_pages})

install(FILES ${PROJECT_SOURCE_DIR}/schema/menu.schema.json
  ${PROJECT_SOURCE_DIR}/schema/menu-file.schema.json
  DESTINATION "${CMAKE_INSTALL_DATADIR}/ravelnook")
