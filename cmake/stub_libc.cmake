# The C library bundlet-sfx is built on, chosen once at configure time and
# said in one line:
#
#   musl          the normal build, wherever musl-gcc is found (Debian:
#                 musl-tools): static, a fraction of the size, and only
#                 permissive licences inside (THIRD-PARTY, section 1)
#   static glibc  the fallback where musl is missing: the GNU C library's
#                 licence puts conditions on shipping it (THIRD-PARTY, 3)
#   shared        with BUNDLET_STATIC_SFX off (the sanitized and fuzz
#                 builds): for tests only
#
# BUNDLET_SFX_LIBC=musl or glibc forces the choice; AUTO takes musl where
# it is found.
#
# Debian has no C++ runtime built for musl, but g++'s own libstdc++.a,
# libgcc.a and libgcc_eh.a link into a musl program when
#   - the code is compiled by g++ against musl's headers: -nostdinc, then
#     libstdc++'s headers, musl's, gcc's own (src/driver/musl_glibc_names.h
#     answers the two glibc names libstdc++'s headers ask for), so that
#     every system structure has musl's layout;
#   - the program is linked through musl's specs for gcc, -static, and with
#     --eh-frame-hdr, which those specs leave out (without it every throw
#     aborts in the unwinder);
#   - the program defines the three glibc symbols the C++ runtime refers to
#     (src/driver/musl_runtime.cpp);
#   - nothing pulls in libstdc++'s locale or iostream parts: they need
#     glibc's internals, and the link then fails on them (the guard).
#
# Every library a musl program links is compiled a second time so, into a
# twin named <library>_musl with the same sources and settings (made on
# first use by bundlet_stub_program). The tests, the tool and everything
# else stay on the system's glibc.

set(BUNDLET_SFX_LIBC AUTO CACHE STRING "C library of bundlet-sfx: AUTO (musl where musl-gcc is found), musl or glibc")
set_property(CACHE BUNDLET_SFX_LIBC PROPERTY STRINGS AUTO musl glibc)
if(NOT BUNDLET_SFX_LIBC MATCHES "^(AUTO|musl|glibc)$")
  message(FATAL_ERROR "BUNDLET_SFX_LIBC is AUTO, musl or glibc, not ${BUNDLET_SFX_LIBC}")
endif()
find_program(BUNDLET_MUSL_GCC musl-gcc)

set(BUNDLET_STUB_ON_MUSL OFF)
set(BUNDLET_STUB_LIBC "static glibc" CACHE INTERNAL "The C library bundlet-sfx is built on")
if(NOT BUNDLET_STATIC_SFX)
  set(BUNDLET_STUB_LIBC "shared glibc" CACHE INTERNAL "")
  message(STATUS "bundlet-sfx: shared glibc (BUNDLET_STATIC_SFX off: a stub for tests, not for shipping)")
elseif(BUNDLET_SFX_LIBC STREQUAL "glibc")
  message(STATUS "bundlet-sfx: static glibc (BUNDLET_SFX_LIBC=glibc)")
elseif(NOT BUNDLET_MUSL_GCC OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  if(NOT BUNDLET_MUSL_GCC)
    set(why "musl-gcc not found; Debian: musl-tools")
  else()
    set(why "the C++ compiler is ${CMAKE_CXX_COMPILER_ID}, musl needs g++")
  endif()
  if(BUNDLET_SFX_LIBC STREQUAL "musl")
    message(FATAL_ERROR "bundlet-sfx cannot be built on musl: ${why}")
  endif()
  message(STATUS "bundlet-sfx: static glibc (fallback: ${why})")
else()
  set(BUNDLET_STUB_ON_MUSL ON)
endif()

if(BUNDLET_STUB_ON_MUSL)
  # musl's specs for gcc, as named by its wrapper, and musl's headers, as
  # named by those specs.
  file(READ ${BUNDLET_MUSL_GCC} musl_wrapper)
  if(NOT musl_wrapper MATCHES "-specs \"?([^\" \n]+)")
    message(FATAL_ERROR "${BUNDLET_MUSL_GCC}: no -specs file named")
  endif()
  set(BUNDLET_MUSL_SPECS ${CMAKE_MATCH_1})
  file(READ ${BUNDLET_MUSL_SPECS} musl_specs)
  if(NOT musl_specs MATCHES "-isystem ([^ \n]+)")
    message(FATAL_ERROR "${BUNDLET_MUSL_SPECS}: no include folder named")
  endif()
  set(musl_include ${CMAKE_MATCH_1})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                  OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
  # libstdc++'s own folders, in the compiler's order.
  set(libstdcxx_includes)
  foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    if(folder MATCHES "/c\\+\\+/")
      list(APPEND libstdcxx_includes ${folder})
    endif()
  endforeach()
  if(NOT libstdcxx_includes OR NOT EXISTS ${musl_include}/stdio.h OR NOT EXISTS ${gcc_include})
    message(FATAL_ERROR "bundlet-sfx on musl: libstdc++ (${libstdcxx_includes}), musl (${musl_include}) "
                        "or gcc (${gcc_include}) headers not found")
  endif()
  set(BUNDLET_MUSL_COMPILE_OPTIONS -nostdinc)
  foreach(folder ${libstdcxx_includes} ${musl_include} ${gcc_include})
    list(APPEND BUNDLET_MUSL_COMPILE_OPTIONS "SHELL:-isystem ${folder}")
  endforeach()
  list(APPEND BUNDLET_MUSL_COMPILE_OPTIONS
       "SHELL:-include ${PROJECT_SOURCE_DIR}/src/driver/musl_glibc_names.h")
  set(BUNDLET_MUSL_LINK_OPTIONS "SHELL:-specs ${BUNDLET_MUSL_SPECS}" -static -Wl,--eh-frame-hdr
      -Wl,--gc-sections)
  set(BUNDLET_STUB_LIBC "musl" CACHE INTERNAL "")
  message(STATUS "bundlet-sfx: musl (static, ${BUNDLET_MUSL_GCC})")
endif()

# bundlet_musl_twin(LIBRARY) makes LIBRARY_musl, LIBRARY compiled for musl,
# and the twins of what it links.
function(bundlet_musl_twin library)
  if(TARGET ${library}_musl)
    return()
  endif()
  get_target_property(sources ${library} SOURCES)
  get_target_property(folder ${library} SOURCE_DIR)
  set(absolute)
  foreach(source ${sources})
    if(IS_ABSOLUTE ${source})
      list(APPEND absolute ${source})
    else()
      list(APPEND absolute ${folder}/${source})
    endif()
  endforeach()
  add_library(${library}_musl STATIC EXCLUDE_FROM_ALL ${absolute})
  target_include_directories(${library}_musl PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${library}_musl PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  target_compile_options(${library}_musl PRIVATE $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>
                         ${BUNDLET_MUSL_COMPILE_OPTIONS})
  # What the library gives those that link it, the twin gives too.
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(given ${library} INTERFACE_${property})
    if(given)
      set_property(TARGET ${library}_musl APPEND PROPERTY INTERFACE_${property} ${given})
    endif()
  endforeach()
  get_target_property(links ${library} LINK_LIBRARIES)
  foreach(link ${links})
    if(link STREQUAL BUNDLET_XXHASH_LIBRARY)
      # Of the system's own headers a musl program sees only xxhash.h: XXH3
      # is compiled in (XXH_INLINE_ALL) in place of the glibc-built
      # libxxhash.a.
      configure_file(${BUNDLET_XXHASH_INCLUDE}/xxhash.h ${PROJECT_BINARY_DIR}/musl-include/xxhash.h COPYONLY)
      target_include_directories(${library}_musl BEFORE PRIVATE ${PROJECT_BINARY_DIR}/musl-include)
      target_compile_definitions(${library}_musl PRIVATE XXH_INLINE_ALL)
    elseif(TARGET ${link})
      bundlet_musl_twin(${link})
      target_link_libraries(${library}_musl PUBLIC ${link}_musl)
    elseif(link)
      message(FATAL_ERROR "bundlet-sfx on musl: ${library} links ${link}, which has no musl build here")
    endif()
  endforeach()
endfunction()

# bundlet_stub_program(TARGET LIBRARIES...) links the program TARGET, which
# bundlet-sfx is or a test of its runtime, with LIBRARIES on the stub's C
# library: their musl twins and the runtime shim, or statically on glibc.
function(bundlet_stub_program target)
  if(BUNDLET_STUB_ON_MUSL)
    foreach(library ${ARGN})
      bundlet_musl_twin(${library})
      target_link_libraries(${target} PRIVATE ${library}_musl)
    endforeach()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/driver/musl_runtime.cpp)
    target_compile_options(${target} PRIVATE ${BUNDLET_MUSL_COMPILE_OPTIONS})
    target_link_options(${target} PRIVATE ${BUNDLET_MUSL_LINK_OPTIONS})
  else()
    target_link_libraries(${target} PRIVATE ${ARGN})
    if(BUNDLET_STATIC_SFX)
      target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
    endif()
  endif()
endfunction()
