# A failure is a failure: given a project whose default layer stack is not a package, the run
# logs the error, its scenes say what did not hold, and it exits 1 after its summary, saying so
# on standard error.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -DSOURCE_DIR=<the tree> -DWORK_DIR=<scratch> -P KavriFailedSceneRun.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/Platform/Content DESTINATION ${WORK_DIR}/Platform)
file(GLOB contents LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/Plugins/*/Content)
foreach(content ${contents})
  get_filename_component(plugin_dir ${content} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${content} DESTINATION ${WORK_DIR}/${plugin_dir})
endforeach()
file(WRITE ${WORK_DIR}/Plugins/Dized/Content/Default/DefaultStack.uasset "not a package")

execute_process(COMMAND ${KAVRI} -frames=3 -ProjectDir=${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 600)
if(NOT result EQUAL 1)
  message(FATAL_ERROR "Kavri with a broken layer stack exited with ${result}, not 1:\n${output}${error}")
endif()
if(NOT error MATCHES "Error: [^\n]*DefaultStack" OR NOT error MATCHES "\nKavri: error: the run failed: [1-9][0-9]* scene\\(s\\) failed, 0 wait\\(s\\) ended by timeout, [1-9][0-9]* error line\\(s\\) logged \\(exit status 1\\)\n")
  message(FATAL_ERROR "standard error does not hold the load error and the failed run:\n${error}")
endif()
if(NOT output MATCHES "\nKavri:   voxel world: [^\n]*: failed: the stack has 0 height and 0 volume layer\\(s\\)\n" OR NOT output MATCHES "\nKavri: [1-9][0-9]* error line\\(s\\) logged, the first: \"[^\n]*DefaultStack")
  message(FATAL_ERROR "the summary does not say what failed:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
