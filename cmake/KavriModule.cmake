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
set(KAVRI_REFLECTION_BATCH 12 CACHE STRING "Generated reflection units per compiled batch")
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
  # The units of the compiled headers are built in batches (<Module>.batch<N>.gen.cpp includes up to
  # KAVRI_REFLECTION_BATCH of them): each unit mostly reads its header and the registration
  # support, so a batch costs little more than one unit. The generated units name everything after
  # their types and guard their shared forward declarations, so they can share a translation unit.
  list(REMOVE_DUPLICATES compiled)
  set(batches)
  set(batch_text)
  set(batch_count 0)
  set(batch_index 0)
  foreach(stem ${compiled})
    string(APPEND batch_text "#include \"${gen_dir}/${stem}.gen.cpp\"\n")
    math(EXPR batch_count "${batch_count} + 1")
    if(batch_count EQUAL KAVRI_REFLECTION_BATCH)
      file(CONFIGURE OUTPUT ${gen_dir}/${NAME}.batch${batch_index}.gen.cpp CONTENT "${batch_text}" @ONLY)
      list(APPEND batches ${gen_dir}/${NAME}.batch${batch_index}.gen.cpp)
      set(batch_text)
      set(batch_count 0)
      math(EXPR batch_index "${batch_index} + 1")
    endif()
  endforeach()
  if(batch_text)
    file(CONFIGURE OUTPUT ${gen_dir}/${NAME}.batch${batch_index}.gen.cpp CONTENT "${batch_text}" @ONLY)
    list(APPEND batches ${gen_dir}/${NAME}.batch${batch_index}.gen.cpp)
  endif()
  foreach(stem ${compiled})
    set_source_files_properties(${gen_dir}/${stem}.gen.cpp PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  list(APPEND sources ${batches})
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

# kavri_add_program(<Name> TEST|BENCHMARK|FUZZ [SOURCES <files>...] MODULES <modules and libraries>...)
#
# The one way to declare a test, benchmark or fuzz program and what it needs: MODULES names the
# modules (each linked whole, with every module it depends on; see kavri_link_modules) and any
# other library.
# - TEST: a GoogleTest executable with the shared test main (TestSupport), registered with CTest; a
#   module's own test program is declared by kavri_add_module (TEST_MODULES).
# - BENCHMARK: a Google Benchmark program built into <build>/Benchmarks, never run by CTest; SOURCES
#   defaults to <Name>.cpp beside the calling CMakeLists.txt.
# - FUZZ (from Fuzz/): the parser target Targets/<Name>.cpp (the default SOURCES), built as
#   Fuzz<Name>Replay, whose CTest case replays its seeds and the inputs kept in Crashes/<Name>/, and
#   with KAVRI_BUILD_FUZZERS as the libFuzzer executable Fuzz<Name> with a short CTest fuzzing run.
#   MAX_LEN <bytes> caps the inputs of the fuzzing run (the replay still runs every seed whole),
#   for a target whose large seed would leave it a few executions a second to explore with.
#   With KAVRI_BUILD_FUZZ_REPLAYS off (the address-sanitizer preset, whose fuzz preset replays the
#   same inputs under the same sanitizers) only the source is recorded.
function(kavri_add_program NAME KIND)
  cmake_parse_arguments(P "" "MAX_LEN" "SOURCES;MODULES" ${ARGN})
  if(P_MAX_LEN AND NOT KIND STREQUAL "FUZZ")
    message(FATAL_ERROR "kavri_add_program(${NAME} ${KIND}): MAX_LEN is for fuzz targets")
  endif()
  if(KIND STREQUAL "TEST")
    add_executable(${NAME} ${P_SOURCES})
    kavri_link_modules(${NAME} ${P_MODULES} TestSupport GTest::gtest GTest::gmock)
    # A test that calls GTEST_SKIP is reported as skipped, not passed, whatever CMake's default. The
    # program's name is each case's label, so a run can take some programs only (ctest -L).
    gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS ${NAME} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  elseif(KIND STREQUAL "BENCHMARK")
    if(NOT P_SOURCES)
      set(P_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${NAME}.cpp)
    endif()
    add_executable(${NAME} ${P_SOURCES})
    kavri_link_modules(${NAME} ${P_MODULES} benchmark::benchmark)
    # The scalar reference loops get the kernels' alignment, so a ratio compares code, not layout.
    target_compile_options(${NAME} PRIVATE ${KAVRI_LOOP_ALIGN_FLAGS})
    set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Benchmarks)
  elseif(KIND STREQUAL "FUZZ")
    if(NOT P_SOURCES)
      set(P_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Targets/${NAME}.cpp)
    endif()
    if(NOT KAVRI_BUILD_FUZZ_REPLAYS)
      set_property(GLOBAL APPEND PROPERTY KAVRI_PROGRAM_SOURCES ${P_SOURCES})
      return()
    endif()
    set(kept ${CMAKE_CURRENT_SOURCE_DIR}/Crashes/${NAME})
    add_executable(Fuzz${NAME}Replay ${P_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/Common/FuzzReplayMain.cpp)
    kavri_link_modules(Fuzz${NAME}Replay KavriFuzzCommon ${P_MODULES})
    add_test(NAME Fuzz.${NAME}.Replay COMMAND Fuzz${NAME}Replay ${kept})
    if(KAVRI_BUILD_FUZZERS)
      add_executable(Fuzz${NAME} ${P_SOURCES})
      kavri_link_modules(Fuzz${NAME} KavriFuzzCommon ${P_MODULES})
      target_link_options(Fuzz${NAME} PRIVATE -fsanitize=fuzzer)
      add_test(NAME Fuzz.${NAME}.Run
        COMMAND ${CMAKE_COMMAND} -DREPLAY=$<TARGET_FILE:Fuzz${NAME}Replay> -DFUZZER=$<TARGET_FILE:Fuzz${NAME}>
          -DNAME=${NAME} -DSECONDS=${KAVRI_FUZZ_SECONDS} -DKEPT=${kept} -DMAX_LEN=${P_MAX_LEN}
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/Runs/${NAME} -P ${CMAKE_CURRENT_SOURCE_DIR}/RunFuzzer.cmake)
    endif()
  else()
    message(FATAL_ERROR "kavri_add_program(${NAME} ${KIND}): the kind is TEST, BENCHMARK or FUZZ")
  endif()
  set_property(GLOBAL APPEND PROPERTY KAVRI_PROGRAM_SOURCES ${P_SOURCES})
endfunction()

# kavri_check_programs_declared(<glob>...): fails the configuration for a source matching a glob that
# no kavri_add_program declared, so that a new program cannot be left out of the build unnoticed.
function(kavri_check_programs_declared)
  file(GLOB candidates CONFIGURE_DEPENDS ${ARGN})
  get_property(declared GLOBAL PROPERTY KAVRI_PROGRAM_SOURCES)
  foreach(source ${candidates})
    if(NOT source IN_LIST declared)
      get_filename_component(name ${source} NAME_WE)
      message(FATAL_ERROR "${source}: declare it with kavri_add_program(${name} <KIND> MODULES ...)")
    endif()
  endforeach()
endfunction()

# kavri_add_module(<Name> DIR <dir> [DEPS <modules>...] [PRIVATE_DEPS <libs>...]
#                  [TEST_MODULES <modules and libraries>...] [KERNEL_LIBS <libs>...] [PCH <headers>...])
#
# One static library per module from <dir>/Private and <dir>/Public sources; its test program
# <Name>Tests (kavri_add_program TEST) from <dir>/Tests, linking the module and TEST_MODULES; and its
# kernel files, every <dir>/Private/Kernels/*Kernels.cpp, each linking KERNEL_LIBS (see
# kavri_add_kernel_files). PCH names the headers most of its sources read; test sources named
# *Kernel*Tests.cpp are built without them.
function(kavri_add_module NAME)
  cmake_parse_arguments(M "" "DIR" "DEPS;PRIVATE_DEPS;TEST_MODULES;KERNEL_LIBS;PCH" ${ARGN})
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
      kavri_add_program(${NAME}Tests TEST SOURCES ${tests} ${test_hdrs} ${test_gen_srcs} MODULES ${NAME} ${M_TEST_MODULES})
      target_include_directories(${NAME}Tests PRIVATE ${M_DIR}/Private ${M_DIR}/Tests ${test_gen_inc})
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
    endif()
  endif()

  kavri_add_kernel_files(${NAME} ${M_DIR} ${M_KERNEL_LIBS})
endfunction()
