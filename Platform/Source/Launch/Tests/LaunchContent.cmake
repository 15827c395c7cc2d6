# Before anything starts the program checks that its project directory holds the content the
# engine and the plug-ins load: run from a directory without it (or given one with -ProjectDir=),
# it prints one error line naming the directory, what is missing and how to give the right one,
# writes nothing and exits 1. A tree with a package missing names that package.
# Called by CTest as: cmake -DPROGRAM=<path to the program> -DNAME=<its name> -DSOURCE_DIR=<the tree>
#   -DWORK_DIR=<a scratch directory of this test> -P LaunchContent.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/empty)

# expect_no_content(<what the line must name> <working directory> <argument>...)
function(expect_no_content missing directory)
  execute_process(COMMAND ${PROGRAM} ${ARGN}
    WORKING_DIRECTORY ${directory}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE error
    TIMEOUT 60)
  string(REPLACE ";" " " arguments "${ARGN}")
  if(NOT result EQUAL 1)
    message(FATAL_ERROR "${NAME} ${arguments} in ${directory} exited with ${result}, not 1:\n${output}${error}")
  endif()
  if(NOT output STREQUAL "")
    message(FATAL_ERROR "${NAME} ${arguments} in ${directory} started or printed on standard output:\n${output}")
  endif()
  string(FIND "${error}" "${missing}" found)
  if(found EQUAL -1 OR NOT error MATCHES "^${NAME}: error: the project directory \"[^\n]*/\" lacks the content the run loads \\(missing: [^\n]+\\); run ${NAME} from the repository root, or give it as -ProjectDir=[^\n]+\n$")
    message(FATAL_ERROR "${NAME} ${arguments} in ${directory} did not print one line naming \"${missing}\" and how to give the content. It printed:\n${error}")
  endif()
endfunction()

# The tree's content folders: the engine's, then each plug-in's, in name order.
file(GLOB plugin_contents LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/Plugins/*/Content)
list(SORT plugin_contents)
list(GET plugin_contents 0 plugin_content)
file(GLOB_RECURSE plugin_packages RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${plugin_content}/*.uasset)
list(SORT plugin_packages)
list(GET plugin_packages 0 plugin_package)

# From a directory without content, or told one.
expect_no_content("\"${WORK_DIR}/empty/\" lacks the content the run loads (missing: Platform/Content/ with " ${WORK_DIR}/empty -frames=3)
expect_no_content("${plugin_content}/ with " ${WORK_DIR}/empty -frames=3)
expect_no_content("\"${WORK_DIR}/empty/\"" ${SOURCE_DIR} -frames=3 -ProjectDir=${WORK_DIR}/empty)
expect_no_content("-ProjectDir=${SOURCE_DIR}" ${WORK_DIR}/empty -frames=0)
# Nothing was written where it ran.
file(GLOB_RECURSE written LIST_DIRECTORIES true ${WORK_DIR}/empty/*)
if(written)
  message(FATAL_ERROR "${NAME} wrote into a directory it refused to run in: ${written}")
endif()

# A copy of the tree's content with one package gone: that package is named.
file(MAKE_DIRECTORY ${WORK_DIR}/partial/Plugins)
file(COPY ${SOURCE_DIR}/Platform/Content DESTINATION ${WORK_DIR}/partial/Platform)
foreach(content ${plugin_contents})
  get_filename_component(plugin_dir ${content} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${content} DESTINATION ${WORK_DIR}/partial/${plugin_dir})
endforeach()
file(REMOVE ${WORK_DIR}/partial/${plugin_package})
expect_no_content("(missing: ${plugin_package})" ${SOURCE_DIR} -frames=0 -ProjectDir=${WORK_DIR}/partial)

# With every package there, the copy runs.
get_filename_component(package_dir ${plugin_package} DIRECTORY)
file(COPY ${SOURCE_DIR}/${plugin_package} DESTINATION ${WORK_DIR}/partial/${package_dir})
execute_process(COMMAND ${PROGRAM} -frames=0 -ProjectDir=${WORK_DIR}/partial
  WORKING_DIRECTORY ${WORK_DIR}/empty
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 120)
if(NOT result EQUAL 0 OR NOT output MATCHES "ran 0 frame\\(s\\)")
  message(FATAL_ERROR "${NAME} -ProjectDir=${WORK_DIR}/partial, holding every package, exited with ${result}:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
