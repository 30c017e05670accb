# Helpers shared by every folder: one library per subsystem folder, one test executable per test source.

# folio_library(<folder> DEPS <targets>...)
# Builds target folio_<folder> from every source and header of src/<folder>. Headers are listed so that
# AUTOMOC sees every Q_OBJECT class. A folder without sources yet becomes an interface library.
function(folio_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  set(_cpp ${_sources})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(folio_${folder} STATIC ${_sources})
    target_include_directories(folio_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(folio_${folder} PUBLIC ${ARG_DEPS})
  else()
    add_library(folio_${folder} INTERFACE)
    target_include_directories(folio_${folder} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(folio_${folder} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# What every test process runs with: the offscreen platform, a private runtime folder, and the sanitizers'
# settings (leaks reported except the system allocations named in tests/lsan.supp).
set(FOLIO_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/xdg-runtime"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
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
