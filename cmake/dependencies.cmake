# Every library and tool the build needs, found once, here. A part that is
# built needs all of its dependencies: a missing one stops the configuration
# with the Debian package that provides it (scripts/install-deps installs
# them all). A part that is turned off by its option is not looked for.
#
# A new part declares what it needs below, under its option:
#   ravelnook_require_modules(PREFIX debian-package pkg-config-module…)
#     gives the imported target PkgConfig::PREFIX (visible everywhere);
#   ravelnook_require_package(Name debian-package [find_package arguments…]).

# pkg-config modules as the global imported target PkgConfig::<prefix>.
macro(ravelnook_require_modules prefix debian)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${ARGN})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "${ARGN}: not found; install the Debian package ${debian} "
      "(scripts/install-deps installs everything the build needs)")
  endif()
endmacro()

# A CMake package, as find_package(<name> <arguments>) finds it.
macro(ravelnook_require_package name debian)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${name}: not found; install the Debian package ${debian} "
      "(scripts/install-deps installs everything the build needs)")
  endif()
endmacro()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  message(FATAL_ERROR "pkg-config: not found; install the Debian package pkg-config")
endif()

# The core, the runtime and the Linux stand-ins.
ravelnook_require_package(nlohmann_json nlohmann-json3-dev 3.10)
# The runtime reads request lines with simdjson.
ravelnook_require_package(simdjson libsimdjson-dev)
ravelnook_require_modules(PLIST libplist-dev libplist-2.0)
ravelnook_require_modules(GIO libglib2.0-dev gio-2.0 gio-unix-2.0)
ravelnook_require_modules(RSVG "librsvg2-dev libcairo2-dev" librsvg-2.0 cairo glib-2.0)
# Menu images travel to the host as PNG.
ravelnook_require_modules(PNG libpng-dev libpng)
# The extension's sandbox.
ravelnook_require_modules(SECCOMP libseccomp-dev libseccomp)
ravelnook_require_modules(LIBCAP libcap-dev libcap)

# The companion application's settings window.
ravelnook_require_modules(GTK4 libgtk-4-dev gtk4)

# The file-manager modules.
if(RAVELNOOK_NAUTILUS)
  ravelnook_require_modules(NAUTILUS_EXTENSION libnautilus-extension-dev libnautilus-extension-4)
endif()
if(RAVELNOOK_NEMO OR RAVELNOOK_CAJA OR RAVELNOOK_THUNAR)
  ravelnook_require_modules(GTK3 libgtk-3-dev gtk+-3.0)
endif()
if(RAVELNOOK_NEMO)
  ravelnook_require_modules(NEMO_EXTENSION libnemo-extension-dev libnemo-extension)
endif()
if(RAVELNOOK_CAJA)
  ravelnook_require_modules(CAJA_EXTENSION libcaja-extension-dev libcaja-extension)
endif()
if(RAVELNOOK_THUNAR)
  ravelnook_require_modules(THUNAR_EXTENSION libthunarx-3-dev thunarx-3)
endif()

if(RAVELNOOK_TESTS)
  ravelnook_require_package(GTest "libgtest-dev libgmock-dev")
  if(NOT TARGET GTest::gmock)
    message(FATAL_ERROR "GoogleMock: not found; install the Debian package libgmock-dev")
  endif()

  # The fuzz targets' regression replays use libFuzzer's FuzzedDataProvider.h,
  # which comes with clang's runtime headers, also when GCC builds them.
  find_program(RAVELNOOK_CLANG NAMES clang)
  if(RAVELNOOK_CLANG)
    execute_process(COMMAND ${RAVELNOOK_CLANG} -print-resource-dir
      OUTPUT_VARIABLE clang_resource_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(RAVELNOOK_FUZZED_DATA_PROVIDER "${clang_resource_dir}/include/fuzzer/FuzzedDataProvider.h")
  if(NOT RAVELNOOK_CLANG OR NOT EXISTS "${RAVELNOOK_FUZZED_DATA_PROVIDER}")
    message(FATAL_ERROR "fuzzer/FuzzedDataProvider.h: not found; install the Debian packages "
      "clang libclang-rt-dev")
  endif()

  # The schema agreement tests validate with Debian's python3-jsonschema,
  # so they run the system interpreter, where that package lives.
  find_program(RAVELNOOK_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT RAVELNOOK_PYTHON3)
    find_program(RAVELNOOK_PYTHON3 NAMES python3)
  endif()
  if(RAVELNOOK_PYTHON3)
    execute_process(COMMAND ${RAVELNOOK_PYTHON3} -c "from jsonschema import Draft202012Validator"
      RESULT_VARIABLE jsonschema_missing OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT RAVELNOOK_PYTHON3 OR jsonschema_missing)
    message(FATAL_ERROR "python3 with jsonschema (draft 2020-12): not found; install the Debian "
      "package python3-jsonschema")
  endif()
endif()

if(RAVELNOOK_BENCH)
  ravelnook_require_package(benchmark libbenchmark-dev)
endif()
