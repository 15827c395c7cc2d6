# Every module is linked whole wherever it is linked, so that its static
# registrations (module objects, console variables, custom versions, reflected
# types) survive the link as they would in a monolithic engine build.
# kavri_whole_archive(<out-var> <items>...) wraps the module targets among <items>.
function(kavri_whole_archive OUT)
  set(result)
  foreach(item ${ARGN})
    get_property(modules GLOBAL PROPERTY KAVRI_MODULES)
    if(item IN_LIST modules)
      list(APPEND result "$<LINK_LIBRARY:WHOLE_ARCHIVE,${item}>")
    else()
      list(APPEND result ${item})
    endif()
  endforeach()
  set(${OUT} ${result} PARENT_SCOPE)
endfunction()

# kavri_add_module(<Name> DIR <dir> [DEPS <modules>...] [PRIVATE_DEPS <libs>...] [TEST_DEPS <libs>...])
#
# One static library per module from <dir>/Private and <dir>/Public sources,
# and one GoogleTest executable <Name>Tests from <dir>/Tests, registered with CTest.
# Kernel sources (<dir>/Private/Kernels) are left to kavri_add_kernel_file.
function(kavri_add_module NAME)
  cmake_parse_arguments(M "" "DIR" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${M_DIR}/Private/*.cpp ${M_DIR}/Public/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/Private/Kernels/")
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${M_DIR}/Public/*.h ${M_DIR}/Private/*.h)
  add_library(${NAME} STATIC ${srcs} ${hdrs})
  target_include_directories(${NAME} PUBLIC ${M_DIR}/Public PRIVATE ${M_DIR}/Private)
  kavri_whole_archive(deps ${M_DEPS})
  target_link_libraries(${NAME} PUBLIC ${deps} PRIVATE ${M_PRIVATE_DEPS})
  string(TOUPPER ${NAME} upper)
  target_compile_definitions(${NAME} PRIVATE ${upper}_API= KAVRI_MODULE_NAME="${NAME}")
  set_property(GLOBAL APPEND PROPERTY KAVRI_MODULES ${NAME})

  if(KAVRI_BUILD_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${M_DIR}/Tests/*.cpp)
    if(tests)
      kavri_whole_archive(test_deps ${M_TEST_DEPS})
      add_executable(${NAME}Tests ${tests})
      target_include_directories(${NAME}Tests PRIVATE ${M_DIR}/Private ${M_DIR}/Tests)
      target_link_libraries(${NAME}Tests PRIVATE
        "$<LINK_LIBRARY:WHOLE_ARCHIVE,${NAME}>" TestSupport ${test_deps} GTest::gtest GTest::gmock)
      gtest_discover_tests(${NAME}Tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300)
    endif()
  endif()
endfunction()
