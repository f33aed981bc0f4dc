# How the project's targets compile quickly: a precompiled header of the
# third-party and standard headers most sources include, unity batches for
# the library, and a faster linker where the compiler can use one. CI builds
# everything from an empty compiler cache on a small machine, and most of
# that time went to parsing the same Qt, GoogleTest and JSON headers again
# for every source and to instantiating the same JSON templates in each.
#
# Both switches can be turned off for a build folder of one's own, e.g. to
# check that every source includes what it uses:
#   cmake -B build-plain -DPELMAR_PRECOMPILED_HEADERS=OFF -DPELMAR_UNITY_BUILD=OFF
include_guard(GLOBAL)

option(PELMAR_PRECOMPILED_HEADERS "Precompile the common third-party headers" ON)
option(PELMAR_UNITY_BUILD "Compile the library's sources in batches" ON)
# Sources per unity batch. A compile error still names the source file and
# line; a larger batch saves more but recompiles more after an edit. The
# library built in batches of 24 took a tenth less CPU than in batches of 12,
# at under 0.8 GB for its largest compile.
set(PELMAR_UNITY_BATCH_SIZE 24 CACHE STRING "Sources per unity batch")
# The test programs' batches. Most of a test file's compile went to
# instantiating the same GoogleTest, JSON and standard templates again; a
# batch does that once for all its files. Sixteen files took a fifth less
# time than eight and 1.5 GB for the largest batch; thirty-two saved little
# more for 2.3 GB, too much for a small machine running two compiles.
set(PELMAR_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Test sources per unity batch")

# The test programs' own code: mostly GoogleTest's and Qt Test's macros,
# which take the optimiser long and gain nothing from it. The library and
# the benchmarks keep the build type's optimisation.
# In a unity batch a test file is not the main file, so GCC would warn
# that each test derives from a fixture in the file's anonymous namespace,
# a warning meant for headers that many sources include.
set(PELMAR_TEST_COMPILE_OPTIONS "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>"
  "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")

# Headers nearly every source reaches, directly or through the records.
set(PELMAR_PCH_STANDARD
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <filesystem> <functional>
  <map> <memory> <optional> <set> <stdexcept> <string> <string_view>
  <unordered_map> <utility> <vector>)
set(PELMAR_PCH_JSON <nlohmann/json.hpp>)
set(PELMAR_PCH_QT
  <QApplication> <QBoxLayout> <QColor> <QDialog> <QFrame> <QFuture> <QHBoxLayout>
  <QLabel> <QLineEdit> <QPainter> <QPointer> <QPushButton> <QScrollArea> <QString>
  <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)
set(PELMAR_PCH_GTEST <gmock/gmock.h> <gtest/gtest.h>)

# Gives ${target} a precompiled header of the given groups of headers
# (STANDARD, JSON, QT, GTEST), or the one ${REUSE_FROM} made when the
# flags are the same.
function(pelmar_precompile target)
  cmake_parse_arguments(arg "" "REUSE_FROM" "" ${ARGN})
  if(NOT PELMAR_PRECOMPILED_HEADERS)
    return()
  endif()
  if(arg_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
    return()
  endif()
  set(headers "")
  foreach(group IN LISTS arg_UNPARSED_ARGUMENTS)
    list(APPEND headers ${PELMAR_PCH_${group}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Compiles ${target}'s sources in unity batches of PELMAR_UNITY_BATCH_SIZE
# sources, or of BATCH_SIZE. A source whose file-local
# names clash with another's is named after EXCLUDE by its file name alone,
# so it stays out of the batches wherever it is moved; a name that matches
# none of the target's sources is reported. Sources with compile definitions
# or options of their own are always compiled alone (CMake leaves them out of
# the batches).
function(pelmar_unity target)
  cmake_parse_arguments(arg "" "BATCH_SIZE" "EXCLUDE" ${ARGN})
  if(NOT PELMAR_UNITY_BUILD)
    return()
  endif()
  if(NOT arg_BATCH_SIZE)
    set(arg_BATCH_SIZE ${PELMAR_UNITY_BATCH_SIZE})
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${arg_BATCH_SIZE})
  get_target_property(sources ${target} SOURCES)
  set(alone "")
  set(matched "")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME)
    if(name IN_LIST arg_EXCLUDE)
      list(APPEND alone "${source}")
      list(APPEND matched "${name}")
    endif()
  endforeach()
  list(REMOVE_ITEM arg_EXCLUDE ${matched})
  if(arg_EXCLUDE)
    message(WARNING "${target}: no source named ${arg_EXCLUDE} to keep out of the unity batches")
  endif()
  if(alone)
    set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# Compiles test program ${target} as test code: the test options and the
# precompiled header of the first program given, whose name is kept in the
# variable named ${owner_var}; every test program compiles with the same
# flags, so one header serves them all.
function(pelmar_test_code target owner_var)
  target_compile_options(${target} PRIVATE ${PELMAR_TEST_COMPILE_OPTIONS})
  if(NOT ${owner_var})
    pelmar_precompile(${target} STANDARD JSON GTEST)
    set(${owner_var} ${target} PARENT_SCOPE)
  else()
    pelmar_precompile(${target} REUSE_FROM ${${owner_var}})
  endif()
endfunction()

# Compiles a test program's sources in unity batches. Every test file keeps
# its own helpers, and its tests, in a namespace named after the file, so
# names that are alike in two files of a batch never meet. The files named
# in PELMAR_TEST_UNITY_EXCLUDE compile alone wherever they are.
set(PELMAR_TEST_UNITY_EXCLUDE "")
function(pelmar_test_unity target)
  get_target_property(sources ${target} SOURCES)
  set(exclude "")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME)
    if(name IN_LIST PELMAR_TEST_UNITY_EXCLUDE)
      list(APPEND exclude "${name}")
    endif()
  endforeach()
  pelmar_unity(${target} BATCH_SIZE ${PELMAR_TEST_UNITY_BATCH_SIZE} EXCLUDE ${exclude})
endfunction()

# The linker: lld (or mold) when installed and the compiler can drive it;
# the system's ld otherwise. Cross builds keep their toolchain's own.
if(NOT CMAKE_CROSSCOMPILING AND NOT DEFINED PELMAR_LINKER)
  find_program(PELMAR_MOLD mold)
  find_program(PELMAR_LLD ld.lld)
  set(linker "")
  if(PELMAR_MOLD)
    set(linker mold)
  elseif(PELMAR_LLD)
    set(linker lld)
  endif()
  if(linker)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=${linker} PELMAR_HAS_FAST_LINKER)
    if(NOT PELMAR_HAS_FAST_LINKER)
      set(linker "")
    endif()
  endif()
  set(PELMAR_LINKER "${linker}" CACHE STRING "Linker passed to -fuse-ld (empty: the default)")
endif()
if(PELMAR_LINKER AND NOT CMAKE_CROSSCOMPILING)
  add_link_options(-fuse-ld=${PELMAR_LINKER})
endif()
