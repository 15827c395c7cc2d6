# Every module is linked whole into each executable, so that its static
# registrations (module objects, console variables, custom versions, reflected
# types) survive the link as they would in a monolithic engine build. Modules link
# each other normally; an executable names the modules it needs with
# kavri_link_modules(<target> <items>...), which links <items> and loads the
# archives of the named modules and of every module they depend on, once each.
function(kavri_module_closure OUT)
  set(result)
  set(pending ${ARGN})
  get_property(modules GLOBAL PROPERTY KAVRI_MODULES)
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST modules AND NOT item IN_LIST result)
      list(APPEND result ${item})
      get_property(deps TARGET ${item} PROPERTY KAVRI_MODULE_DEPS)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  set(${OUT} ${result} PARENT_SCOPE)
endfunction()

function(kavri_link_modules TARGET)
  target_link_libraries(${TARGET} PRIVATE ${ARGN})
  kavri_module_closure(closure ${ARGN})
  if(closure)
    set(files)
    foreach(m ${closure})
      string(APPEND files " $<TARGET_FILE:${m}>")
    endforeach()
    target_link_options(${TARGET} PRIVATE "SHELL:-Wl,--whole-archive${files} -Wl,--no-whole-archive")
  endif()
endfunction()

# Reflection: the header tool (Platform/Programs/HeaderTool) reads every header of the module
# and writes <Stem>.generated.h (under <gen>/Inc, included by the header) and <Stem>.gen.cpp
# per header, plus <Module>.init.gen.cpp. It rewrites a file only when its text changes, so
# with restat an edit that leaves the markup alone recompiles nothing extra.
#
# Only the <Stem>.gen.cpp of headers that look marked up when configuring are compiled (most
# headers of the core have no markup, and their units would be empty). A header that gains
# markup later is compiled inside <Module>.init.gen.cpp and listed in <gen>/Pending.txt, which
# makes the next build configure again and give it a unit of its own; one that loses its markup
# keeps compiling an empty unit until then.
# kavri_reflect_module(<Name> <headers> <out-sources-var> <out-include-dir-var>)
function(kavri_reflect_module NAME HEADERS OUT_SRCS OUT_INC)
  set(gen_dir ${CMAKE_BINARY_DIR}/Generated/${NAME})
  set(outputs ${gen_dir}/${NAME}.init.gen.cpp)
  set(sources ${gen_dir}/${NAME}.init.gen.cpp)
  set(compiled)
  foreach(header ${HEADERS})
    get_filename_component(stem ${header} NAME_WLE)
    list(APPEND outputs ${gen_dir}/Inc/${stem}.generated.h ${gen_dir}/${stem}.gen.cpp)
    file(STRINGS ${header} markup REGEX "(UCLASS|USTRUCT|UENUM|UINTERFACE)[ \t]*\\(" LIMIT_COUNT 1)
    if(markup)
      list(APPEND sources ${gen_dir}/Inc/${stem}.generated.h ${gen_dir}/${stem}.gen.cpp)
      list(APPEND compiled ${stem})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES outputs)
  list(REMOVE_DUPLICATES sources)
  list(JOIN HEADERS "\n" header_list)
  file(CONFIGURE OUTPUT ${gen_dir}/Headers.txt CONTENT "${header_list}\n" @ONLY)
  list(JOIN compiled "\n" compiled_list)
  file(CONFIGURE OUTPUT ${gen_dir}/Compiled.txt CONTENT "${compiled_list}\n" @ONLY)
  # What is compiled on its own now is no longer pending.
  set(pending_file ${gen_dir}/Pending.txt)
  set(pending)
  if(EXISTS ${pending_file})
    file(STRINGS ${pending_file} pending)
    if(compiled)
      list(REMOVE_ITEM pending ${compiled})
    endif()
  endif()
  list(JOIN pending "\n" pending_list)
  if(pending_list)
    string(APPEND pending_list "\n")
  endif()
  file(CONFIGURE OUTPUT ${pending_file} CONTENT "${pending_list}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pending_file})
  add_custom_command(
    OUTPUT ${gen_dir}/Reflection.stamp ${outputs}
    COMMAND KavriHeaderTool --module ${NAME} --output ${gen_dir} --stamp ${gen_dir}/Reflection.stamp
      --headers-file ${gen_dir}/Headers.txt --compiled-file ${gen_dir}/Compiled.txt --pending-file ${pending_file}
    DEPENDS KavriHeaderTool ${HEADERS} ${gen_dir}/Headers.txt ${gen_dir}/Compiled.txt
    COMMENT "Reflecting ${NAME}"
    VERBATIM)
  set(${OUT_SRCS} ${sources} PARENT_SCOPE)
  set(${OUT_INC} ${gen_dir}/Inc PARENT_SCOPE)
endfunction()

# Precompiled headers: a module names the headers most of its sources read (PCH <header>...), and
# its library and its test executable each compile them once (the tests add GoogleTest). With
# ccache, GCC needs -fpch-preprocess and the sloppiness the compiler launcher sets to cache such units.
# Every unit then sees those headers, so a missing include goes unnoticed; configuring with
# -DKAVRI_USE_PCH=OFF shows it.
option(KAVRI_USE_PCH "Precompiled headers for module and test targets" ON)
function(kavri_precompile TARGET)
  if(NOT KAVRI_USE_PCH)
    return()
  endif()
  target_precompile_headers(${TARGET} PRIVATE ${ARGN})
  if(KAVRI_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${TARGET} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# kavri_add_module(<Name> DIR <dir> [DEPS <modules>...] [PRIVATE_DEPS <libs>...] [TEST_DEPS <libs>...]
#                  [PCH <headers>...])
#
# One static library per module from <dir>/Private and <dir>/Public sources,
# and one GoogleTest executable <Name>Tests from <dir>/Tests, registered with CTest.
# Kernel sources (<dir>/Private/Kernels/*Kernels.cpp) are left to kavri_add_kernel_file.
function(kavri_add_module NAME)
  cmake_parse_arguments(M "" "DIR" "DEPS;PRIVATE_DEPS;TEST_DEPS;PCH" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${M_DIR}/Private/*.cpp ${M_DIR}/Public/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/Private/Kernels/[^/]*Kernels\\.cpp$")
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${M_DIR}/Public/*.h ${M_DIR}/Private/*.h)
  kavri_reflect_module(${NAME} "${hdrs}" gen_srcs gen_inc)
  add_library(${NAME} STATIC ${srcs} ${hdrs} ${gen_srcs})
  target_include_directories(${NAME} PUBLIC ${M_DIR}/Public ${gen_inc} PRIVATE ${M_DIR}/Private)
  target_link_libraries(${NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  set_property(TARGET ${NAME} PROPERTY KAVRI_MODULE_DEPS ${M_DEPS})
  string(TOUPPER ${NAME} upper)
  # Modules are static libraries: the export macro is empty wherever the module's headers are read.
  target_compile_definitions(${NAME} PUBLIC ${upper}_API= PRIVATE KAVRI_MODULE_NAME="${NAME}")
  set_property(GLOBAL APPEND PROPERTY KAVRI_MODULES ${NAME})
  if(M_PCH)
    kavri_precompile(${NAME} ${M_PCH})
  endif()

  if(KAVRI_BUILD_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${M_DIR}/Tests/*.cpp)
    if(tests)
      # Test headers may declare reflected types of their own ("/Script/<Name>Tests").
      file(GLOB_RECURSE test_hdrs CONFIGURE_DEPENDS ${M_DIR}/Tests/*.h)
      set(test_gen_srcs)
      set(test_gen_inc)
      if(test_hdrs)
        kavri_reflect_module(${NAME}Tests "${test_hdrs}" test_gen_srcs test_gen_inc)
      endif()
      add_executable(${NAME}Tests ${tests} ${test_hdrs} ${test_gen_srcs})
      target_include_directories(${NAME}Tests PRIVATE ${M_DIR}/Private ${M_DIR}/Tests ${test_gen_inc})
      kavri_link_modules(${NAME}Tests ${NAME} ${M_TEST_DEPS} TestSupport GTest::gtest GTest::gmock)
      if(M_PCH)
        kavri_precompile(${NAME}Tests ${M_PCH} <gtest/gtest.h>)
        # Kernel tests see only what kernel code sees: the kernels' own plain types, which the
        # core's would clash with.
        set(kernel_tests ${tests})
        list(FILTER kernel_tests INCLUDE REGEX "Kernel[A-Za-z]*Tests\\.cpp$")
        if(kernel_tests)
          set_source_files_properties(${kernel_tests} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
      # A test that calls GTEST_SKIP is reported as skipped, not passed, whatever CMake's default.
      gtest_discover_tests(${NAME}Tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endif()
  endif()
endfunction()
