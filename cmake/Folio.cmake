# Helpers shared by every folder: one library per subsystem folder, one test executable per test source.

include(GNUInstallDirs)

# A shared library: versioned file names with a SONAME that changes with every minor version until 1.0 (the
# package's compatibility rule), and only the symbols marked FOLIO_EXPORT visible (platform/core/visibility.h),
# so that programs cannot come to depend on a library's internals.
function(folio_shared_library_properties target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${target} PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    # An unresolved symbol is an error when the library is linked, not when a program loads it.
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# folio_library(<folder> [PROGRAM] DEPS <targets>...)
# Builds target folio_<folder> from every source and header of src/<folder>. Headers are listed so that
# AUTOMOC sees every Q_OBJECT class. A folder without sources yet becomes an interface library.
# Unless PROGRAM (a program's own code), the library is installed with its headers under
# include/folio/<folder>/ and exported as Folio::<Name> (platform_core -> Folio::PlatformCore), so that
# programs built against the installed package include the headers as the sources do ("engine/report.h").
function(folio_library folder)
  cmake_parse_arguments(ARG "PROGRAM" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  set(_cpp ${_sources})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  set(_target folio_${folder})
  set(_includes $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/folio>)
  if(_cpp)
    if(ARG_PROGRAM)
      # A program's own code is linked into that program only.
      add_library(${_target} STATIC ${_sources})
    else()
      # Static unless BUILD_SHARED_LIBS is on.
      add_library(${_target} ${_sources})
      folio_shared_library_properties(${_target})
    endif()
    target_include_directories(${_target} PUBLIC ${_includes})
    target_link_libraries(${_target} PUBLIC ${ARG_DEPS})
    # The headers use C++20; programs that include them need it too.
    target_compile_features(${_target} PUBLIC cxx_std_20)
    if(FOLIO_SANITIZE)
      # A sanitized static library needs the sanitizers' runtime in every program that links it.
      target_link_options(${_target} INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
    endif()
  else()
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE ${_includes})
    target_link_libraries(${_target} INTERFACE ${ARG_DEPS})
  endif()
  if(ARG_PROGRAM)
    return()
  endif()
  string(REPLACE "_" ";" _words ${folder})
  set(_name "")
  foreach(_word ${_words})
    string(SUBSTRING ${_word} 0 1 _first)
    string(SUBSTRING ${_word} 1 -1 _rest)
    string(TOUPPER ${_first} _first)
    string(APPEND _name ${_first}${_rest})
  endforeach()
  set_target_properties(${_target} PROPERTIES EXPORT_NAME ${_name})
  add_library(Folio::${_name} ALIAS ${_target})
  install(TARGETS ${_target} EXPORT FolioTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/folio)
  set(_headers ${_sources})
  list(FILTER _headers INCLUDE REGEX "\\.h$")
  file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/folio/${_relative} COMPONENT development)
  set_property(GLOBAL APPEND PROPERTY FOLIO_INSTALLED_LIBRARIES ${_target})
endfunction()

# What every test process runs with: the offscreen platform, a private runtime folder, and the sanitizers'
# settings (leaks reported except the system allocations named in tests/lsan.supp; the list of
# suppressions used stays off standard error, where the CLI tests read exact messages).
set(FOLIO_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/xdg-runtime"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "ASAN_OPTIONS=detect_leaks=1")

# folio_tests(<folder> LIBS <targets>...)
# Every tests/<folder>/test_*.cpp becomes its own QtTest executable test_<folder>_<name>, registered with
# ctest and run on the offscreen platform. Tests find their fixtures through FOLIO_TEST_DATA (the folder's
# data/ directory) and FOLIO_SOURCE_DIR.
function(folio_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support_*.h)
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    string(REGEX REPLACE "^test_" "" _name ${_name})
    set(_target test_${folder}_${_name})
    add_executable(${_target} ${_src} ${_support})
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_compile_definitions(${_target} PRIVATE
      FOLIO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
      FOLIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      FOLIO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${folder}.${_name} COMMAND ${_target})
    set_property(GLOBAL APPEND PROPERTY FOLIO_TEST_PROGRAMS ${_target})
    set_tests_properties(${folder}.${_name} PROPERTIES
      TIMEOUT 600
      ENVIRONMENT "${FOLIO_TEST_ENVIRONMENT}")
  endforeach()
endfunction()
