# How the build is made faster without changing what it builds: ccache when installed,
# lld as the linker when the compiler can use it, precompiled standard headers, and each
# target's files compiled in batches.

# ---- ccache
# The settings ride on the launcher, so every tree uses them whatever ~/.config/ccache
# says; the cache itself stays where ccache keeps it (~/.cache/ccache by default), so
# fresh clones on the same machine share it.
#   base_dir:  absolute paths under the source folder are hashed as relative ones, so
#              two clones in different folders hit the same entries;
#   depend:    the include list comes from the compiler's dependency file, so a miss
#              costs no extra preprocessor run;
#   hash_dir:  off, for the same reason as base_dir, in the debug (sanitizer) tree;
#   sloppiness: pch_defines,time_macros are what ccache needs to cache compiles that use
#              a precompiled header (tests/CMakeLists.txt); include_file_mtime/ctime let
#              it cache those whose header or PCH was written a moment before (ninja
#              never rewrites an input while something that reads it compiles).
if(QUODRA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QUODRA_CCACHE_PROGRAM ccache)
  find_program(QUODRA_ENV_PROGRAM env)
  if(QUODRA_CCACHE_PROGRAM AND QUODRA_ENV_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
      ${QUODRA_ENV_PROGRAM}
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_DEPEND=1
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${QUODRA_CCACHE_PROGRAM})
    message(STATUS "Compiling through ${QUODRA_CCACHE_PROGRAM}")
  endif()
endif()

# ---- lld: links the programs about three times faster than GNU ld.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QUODRA_HAVE_LLD)
if(QUODRA_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# ---- precompiled standard headers
# The standard headers nearly every file includes, parsed once per tree: quodra_core
# precompiles them and every other game library and program reuses that header
# (src/CMakeLists.txt); the test programs' header adds GoogleTest and JSON. A file still
# includes what it uses, so it builds the same with -DQUODRA_PCH=OFF.
option(QUODRA_PCH "Precompile the common headers" ON)
set(QUODRA_STD_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstdint> <filesystem> <functional> <map> <memory>
  <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <variant> <vector>)

# quodra_reuse_pch(FROM DIRECTORY): every library and program defined in DIRECTORY or
# below it, FROM and those with a header of their own excepted, reuses FROM's
# precompiled header.
function(quodra_reuse_pch from dir)
  if(NOT QUODRA_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(NOT target STREQUAL from AND NOT own AND type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    quodra_reuse_pch(${from} ${folder})
  endforeach()
endfunction()

# ---- batches
# A target's files are compiled a batch at a time, up to QUODRA_BATCH_SIZE of them
# included into one file, which parses and instantiates the shared headers once per
# batch instead of once per file. Each file is still written as if alone. A file whose
# file-local names (anonymous namespace, static) clash with another file's of the same
# target, or could pick another file's overload, is named in the target's QUODRA_ALONE
# property and compiled on its own. The batch files include their sources by paths
# relative to themselves, so a compile is the same in every clone (ccache hits across
# clones).
option(QUODRA_BATCHES "Compile each library's and test program's files in batches" ON)
set(QUODRA_BATCH_SIZE 8 CACHE STRING "Files compiled together in one batch")

# quodra_batch_sources(TARGET): replaces TARGET's .cpp files by its batch files.
function(quodra_batch_sources target)
  if(NOT QUODRA_BATCHES)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(alone ${target} QUODRA_ALONE)
  set(alone_paths)
  foreach(source IN LISTS alone)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    list(APPEND alone_paths ${path})
  endforeach()
  set(kept)
  set(batched)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(path MATCHES "\\.cpp$" AND NOT path IN_LIST alone_paths)
      list(APPEND batched ${path})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(LENGTH batched total)
  if(total LESS 2)
    return()
  endif()
  set(folder ${binary_dir}/${target}_batches)
  set(batches)
  set(text "")
  set(count 0)
  set(seen 0)
  foreach(path IN LISTS batched)
    file(RELATIVE_PATH relative ${folder} ${path})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR seen "${seen} + 1")
    if(count EQUAL QUODRA_BATCH_SIZE OR seen EQUAL total)
      list(LENGTH batches index)
      set(batch ${folder}/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "// Written by cmake/BuildSpeed.cmake: files of ${target} compiled together.\n${text}" @ONLY)
      list(APPEND batches ${batch})
      set(text "")
      set(count 0)
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
  # GCC takes an included .cpp for a header and warns when its types hold a type from its
  # own anonymous namespace; in a batch that is as harmless as in the file alone.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${batches} DIRECTORY ${source_dir} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
endfunction()

# quodra_batch_all(DIRECTORY): quodra_batch_sources for every library and program
# defined in DIRECTORY or below it.
function(quodra_batch_all dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      quodra_batch_sources(${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    quodra_batch_all(${folder})
  endforeach()
endfunction()
