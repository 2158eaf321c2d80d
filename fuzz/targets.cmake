# The fuzz targets: every fuzz/fuzz_<name>.cpp is one, with its seed corpus
# in fuzz/corpus/fuzz_<name>. What each links is named here, once, for both
# its libFuzzer build (fuzz/) and its regression replay (tests/regression/),
# and the sources of its own besides its .cpp (RAVELNOOK_FUZZ_SOURCES_<name>).
file(GLOB sources RELATIVE ${CMAKE_CURRENT_LIST_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
set(RAVELNOOK_FUZZ_TARGETS)
foreach(source IN LISTS sources)
  get_filename_component(target ${source} NAME_WE)
  list(APPEND RAVELNOOK_FUZZ_TARGETS ${target})
endforeach()

# The menu description through decoding and a whole menu request and click.
set(RAVELNOOK_FUZZ_LIBS_fuzz_menu_request RavelNookFinderCore RavelNookFakes)
# The host connection: one request line after another through the server.
set(RAVELNOOK_FUZZ_LIBS_fuzz_host_request RavelNookFinderCore RavelNookFakes
  RavelNookExtensionServing)
# The request line's parser against the one it replaced, which is built into
# the target beside it (differential).
set(RAVELNOOK_FUZZ_LIBS_fuzz_request_parser RavelNookExtensionServing)
set(RAVELNOOK_FUZZ_SOURCES_fuzz_request_parser ${CMAKE_CURRENT_LIST_DIR}/reference_request_parser.cpp)
# File URLs and the click link, with their round-trip properties.
set(RAVELNOOK_FUZZ_LIBS_fuzz_url_link RavelNookFinderCore)
# Preference files: property lists of any bytes, read as the domains read them.
set(RAVELNOOK_FUZZ_LIBS_fuzz_preferences RavelNookLinuxDefaults)
# The companion's outside input: links and the user's file.
set(RAVELNOOK_FUZZ_LIBS_fuzz_companion RavelNookCompanion RavelNookFinderCore)

foreach(target IN LISTS RAVELNOOK_FUZZ_TARGETS)
  if(NOT DEFINED RAVELNOOK_FUZZ_LIBS_${target})
    message(FATAL_ERROR "fuzz/${target}.cpp: name what it links in fuzz/targets.cmake")
  endif()
endforeach()
