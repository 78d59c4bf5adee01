# Helpers shared by every library folder.
#
#   td_library(<name> [DEPS <targets>...])
#     A static library of every .cpp file in the folder (tests/ excluded). Its public
#     include roots are the layout's top folders, so headers are included as
#     "plat/Exception.h", "tdauth/Permissions.h", "score/ServerMode.h".
#
#   td_tests(<name> [DEPS <targets>...])
#     One GoogleTest binary <name>_tests of every tests/*.cpp file, linked with the
#     whole library archive so that static registrations (catalogues, parameters)
#     run as they do in the program.

include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" TD_LINKER_PACKS_RELOCATIONS)

set(TD_INCLUDE_ROOTS
  ${PROJECT_SOURCE_DIR}/tdcore/base
  ${PROJECT_SOURCE_DIR}/tdcore/libs
  ${PROJECT_SOURCE_DIR}/tdcore/uilibs
  ${PROJECT_SOURCE_DIR}/libs
  ${PROJECT_SOURCE_DIR}/apps)

# Programs link the system's X11, PNG, zlib and Mbed TLS libraries from their
# static archives (where installed): each shared library costs its loading and
# symbol binding at every start, "-help" included. Test binaries keep the
# shared ones (the X test libraries load libX11 themselves).
#
#   _td_static_variant(<dep> <out>)
#     <out> is an imported static library standing for the shared library
#     <dep> (an imported target or a path to a .so), with the static archives
#     it needs in turn, or empty when an archive is missing.
set(_TD_STATIC_NEEDS_libX11 xcb Xau Xdmcp)
set(_TD_STATIC_NEEDS_libxcb Xau Xdmcp)
set(_TD_STATIC_NEEDS_libpng m)
set(_TD_STATIC_NEEDS_libpng16 m)
function(_td_static_variant dep out)
  set(${out} "" PARENT_SCOPE)
  set(location "")
  set(needs "")
  if(TARGET ${dep})
    get_target_property(imported ${dep} IMPORTED)
    if(NOT imported)
      return()
    endif()
    get_target_property(location ${dep} IMPORTED_LOCATION)
    if(NOT location)
      get_target_property(location ${dep} IMPORTED_LOCATION_RELEASE)
    endif()
    get_target_property(needs ${dep} INTERFACE_LINK_LIBRARIES)
    if(NOT needs)
      set(needs "")
    endif()
  elseif(dep MATCHES "\\.so$")
    set(location "${dep}")
  endif()
  if(NOT location MATCHES "\\.so$")
    return()
  endif()
  string(REGEX REPLACE "\\.so$" ".a" archive "${location}")
  if(NOT EXISTS "${archive}")
    return()
  endif()
  get_filename_component(base "${archive}" NAME_WE)
  string(MAKE_C_IDENTIFIER "td_static_${base}" variant)
  if(NOT TARGET ${variant})
    get_filename_component(dir "${archive}" DIRECTORY)
    set(links "")
    foreach(need IN LISTS needs)
      _td_static_variant(${need} static)
      if(static)
        list(APPEND links ${static})
      elseif(NOT TARGET ${need})
        list(APPEND links ${need})
      else()
        return()
      endif()
    endforeach()
    foreach(lib IN LISTS _TD_STATIC_NEEDS_${base})
      if(lib STREQUAL "m")
        list(APPEND links m)  # the C library's own, always shared
      elseif(EXISTS "${dir}/lib${lib}.a")
        list(APPEND links "${dir}/lib${lib}.a")
      else()
        return()
      endif()
    endforeach()
    add_library(${variant} STATIC IMPORTED GLOBAL)
    set_target_properties(${variant} PROPERTIES IMPORTED_LOCATION "${archive}" INTERFACE_LINK_LIBRARIES "${links}")
  endif()
  set(${out} ${variant} PARENT_SCOPE)
endfunction()

function(td_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${TD_INCLUDE_ROOTS})
  # A system library is linked from its archive into a target that sets
  # TD_STATIC_SYSTEM_LIBS (the programs, see td_program).
  set(deps "")
  foreach(dep IN LISTS ARG_DEPS)
    _td_static_variant(${dep} static)
    if(static)
      # The include directories and definitions still come from the shared one.
      list(APPEND deps "$<IF:$<BOOL:$<TARGET_PROPERTY:TD_STATIC_SYSTEM_LIBS>>,${static},${dep}>")
      if(TARGET ${dep})
        get_target_property(includes ${dep} INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(definitions ${dep} INTERFACE_COMPILE_DEFINITIONS)
        if(includes)
          target_include_directories(${name} SYSTEM PUBLIC ${includes})
        endif()
        if(definitions)
          target_compile_definitions(${name} PUBLIC ${definitions})
        endif()
      endif()
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${deps})
  set_property(GLOBAL APPEND PROPERTY TD_ALL_LIBRARIES ${name})
endfunction()

# Links <target> with the given libraries as whole archives, so that objects that
# only hold static initialisers are kept.
function(td_link_whole target)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE
      -Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive ${lib})
    add_dependencies(${target} ${lib})
  endforeach()
endfunction()

function(td_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT TD_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  td_link_whole(${name}_tests ${name})
  target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name}_tests PRIVATE
    TD_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
    TD_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # Test files compile faster with light optimisation and line-level debug
  # information; the libraries they test keep the build type's flags.
  target_compile_options(${name}_tests PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1> -g1)
  # Test files spend most of their compile time in shared headers; batches of
  # eight files per translation unit halve the test build. (A precompiled
  # GoogleTest header no longer pays: it costs more to build than it saves
  # the few batches of a binary.)
  set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()

#   td_fuzzers(<name>)
#     With TD_FUZZ, one libFuzzer executable per fuzz/*.cpp file of the folder,
#     linked with the library as a whole archive; all of them hang under the
#     target "fuzzers" and land in <build>/fuzz/. Seed corpora sit next to the
#     sources in fuzz/<Target>.corpus/.
function(td_fuzzers name)
  if(NOT TD_FUZZ)
    return()
  endif()
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(target ${source} NAME_WE)
    add_executable(${target} ${source})
    td_link_whole(${target} ${name})
    target_link_libraries(${target} PRIVATE ${name})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(fuzzers ${target})
  endforeach()
endfunction()

#   td_program(<name> [DEPS <targets>...])
#     The executable <name> from main.cpp, with every other .cpp of the folder
#     in a static library <name>_app, linked with its dependencies as whole
#     archives (their static registrations run before main), and with the C++
#     runtime linked in (TD_STATIC_CXX_RUNTIME) unless sanitizers are on.
function(td_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  set(whole ${ARG_DEPS})
  if(sources)
    add_library(${name}_app STATIC ${sources})
    target_include_directories(${name}_app PUBLIC ${TD_INCLUDE_ROOTS})
    target_link_libraries(${name}_app PUBLIC ${ARG_DEPS})
    list(PREPEND whole ${name}_app)
  endif()
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_include_directories(${name} PRIVATE ${TD_INCLUDE_ROOTS})
  td_link_whole(${name} ${whole})
  # Binding the shared C++ runtime's symbols costs more at start-up than all
  # of the program's own start-up work; the sanitizer runtimes want the shared
  # one.
  if(TD_STATIC_CXX_RUNTIME AND NOT TD_SANITIZE AND NOT TD_FUZZ)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
    # The system libraries from their archives too (td_library), and the
    # relative relocations of the position-independent executable packed
    # (tens of thousands of them: read at every start, hundreds of KiB).
    set_target_properties(${name} PROPERTIES TD_STATIC_SYSTEM_LIBS ON)
    if(TD_LINKER_PACKS_RELOCATIONS)
      target_link_options(${name} PRIVATE LINKER:-z,pack-relative-relocs)
    endif()
  endif()
endfunction()

#   td_resources(<name> <resource-name> <file> [<resource-name> <file>]...)
#     A static library <name> whose one generated source carries the files'
#     bytes (assembled in with .incbin, so large files cost nothing to
#     convert) and enters them into the resource registry before main, in
#     the given order. Link it as a whole archive (td_link_whole, td_program
#     DEPS) so that the registration runs. Editing a file rebuilds the source.
function(td_resources name)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "td_resources(${name}): expects resource-name/file pairs")
  endif()
  string(MAKE_C_IDENTIFIER "td_res_${name}" prefix)
  set(asm "")
  set(decls "")
  set(calls "")
  set(files "")
  set(index 0)
  while(pairs)
    list(POP_FRONT pairs resname file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "td_resources(${name}): ${file} does not exist")
    endif()
    if(file MATCHES "[\"\\\\]" OR resname MATCHES "[\"\\\\]")
      message(FATAL_ERROR "td_resources(${name}): quote or backslash in ${resname} / ${file}")
    endif()
    list(APPEND files "${file}")
    set(sym "${prefix}_${index}")
    string(APPEND asm
      "    \".balign 16\\n\"\n"
      "    \".globl ${sym}\\n\"\n"
      "    \".hidden ${sym}\\n\"\n"
      "    \"${sym}:\\n\"\n"
      "    \".incbin \\\"${file}\\\"\\n\"\n"
      "    \".globl ${sym}_end\\n\"\n"
      "    \".hidden ${sym}_end\\n\"\n"
      "    \"${sym}_end:\\n\"\n")
    string(APPEND decls "extern const unsigned char ${sym}[], ${sym}_end[];\n")
    string(APPEND calls
      "    plat::addResource(\"${resname}\", uint64_t(${sym}_end - ${sym}), ${sym});\n")
    math(EXPR index "${index} + 1")
  endwhile()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT
"// Generated by td_resources(${name}): built-in files and their registration.
#include <cstdint>

#include \"plat/Resources.h\"

asm(\".pushsection .rodata,\\\"a\\\",@progbits\\n\"
@asm@    \".popsection\\n\");

extern \"C\" {
@decls@}

namespace {
struct Register {
  Register() {
@calls@  }
} registerResources;
}  // namespace
")
  add_library(${name} STATIC "${source}")
  target_include_directories(${name} PRIVATE ${TD_INCLUDE_ROOTS})
  target_link_libraries(${name} PUBLIC plat)
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()
