# A test skips only where the processor lacks what it exercises, through
# KAVRI_SKIP_WITHOUT_CPU_FEATURES (TestSkips.h): no other source calls GTEST_SKIP.
# Called by CTest as: cmake -DROOT=<repository> -DBINARY_DIR=<build directory> -P SkipsOnlyForAMissingCpuFeature.cmake

file(GLOB tops LIST_DIRECTORIES true ${ROOT}/*)
set(sources "")
foreach(top ${tops})
  get_filename_component(name ${top} NAME)
  if(IS_DIRECTORY ${top} AND NOT name MATCHES "^(\\.|build$)" AND NOT top STREQUAL BINARY_DIR)
    file(GLOB_RECURSE found ${top}/*.cpp ${top}/*.h)
    list(APPEND sources ${found})
  endif()
endforeach()

set(skips "")
foreach(source ${sources})
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "TestSkips.h")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "GTEST_SKIP")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(APPEND skips "\n${source}: ${line}")
  endforeach()
endforeach()
if(skips)
  message(FATAL_ERROR "Tests skip for what is not a missing processor feature (a test that skips everywhere tests nothing: "
    "give it what it needs, build it only where it applies, or run it in a process of its own; see TestSkips.h):${skips}")
endif()
