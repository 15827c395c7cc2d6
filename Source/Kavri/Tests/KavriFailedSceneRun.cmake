# A failure is a failure: given a project whose content is broken, or a limit a scene's own objects
# hit, the run logs the error, the scene whose part failed says what did not hold, and the run
# exits 1 after its summary, saying so on standard error. The cases: the default layer stack is not
# a package (the voxel world has no layers); the blend pass's noise texture is not a package (the
# mesh blend line fails); voxel.render.MaxRenderChunks 0 (the render line fails).
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -DSOURCE_DIR=<the tree> -DWORK_DIR=<scratch> -P KavriFailedSceneRun.cmake

# A copy of the tree's content with Broken (relative to the tree) not a package, or none broken.
function(copy_content broken)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(COPY ${SOURCE_DIR}/Platform/Content DESTINATION ${WORK_DIR}/Platform)
  file(GLOB contents LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/Plugins/*/Content)
  foreach(content ${contents})
    get_filename_component(plugin_dir ${content} DIRECTORY)
    file(COPY ${SOURCE_DIR}/${content} DESTINATION ${WORK_DIR}/${plugin_dir})
  endforeach()
  if(broken)
    file(WRITE ${WORK_DIR}/${broken} "not a package")
  endif()
endfunction()

# Each case: the package broken (or "-"), the switches, the error the log holds, the scene's failed line.
set(cases
  "Plugins/Dized/Content/Default/DefaultStack.uasset|-frames=3|DefaultStack|voxel world: [^\n]*: failed: the stack has 0 height and 0 volume layer\\(s\\)"
  "Plugins/MeshBlend/Content/Materials/TilingNoise05.uasset|-frames=3|TilingNoise05|mesh blend: [^\n]*: failed: the blend pass's noise texture did not load"
  "-|-frames=3 -Render -ExecCmds=voxel.render.MaxRenderChunks 0|voxel.MaxRenderChunks reached|render: [^\n]*: failed: [^\n]*[1-9][0-9]* state\\(s\\) reached voxel.MaxRenderChunks")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 broken)
  list(GET case 1 switches)
  list(GET case 2 logged)
  list(GET case 3 line)
  if(broken STREQUAL "-")
    set(broken "")
  endif()
  copy_content("${broken}")
  # The -ExecCmds value holds blanks: one argument.
  string(REGEX MATCH "-ExecCmds=.*" commands "${switches}")
  string(REGEX REPLACE " ?-ExecCmds=.*" "" switches "${switches}")
  separate_arguments(switches)
  if(commands)
    list(APPEND switches "${commands}")
  endif()
  execute_process(COMMAND ${KAVRI} ${switches} -ProjectDir=${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 600)
  set(what "Kavri ${switches} with ${broken} broken")
  if(NOT result EQUAL 1)
    message(FATAL_ERROR "${what} exited with ${result}, not 1:\n${output}${error}")
  endif()
  if(NOT error MATCHES "Error: [^\n]*${logged}" OR NOT error MATCHES "\nKavri: error: the run failed: [1-9][0-9]* scene\\(s\\) failed, 0 wait\\(s\\) ended by timeout, [1-9][0-9]* error line\\(s\\) logged \\(exit status 1\\)\n")
    message(FATAL_ERROR "${what}: standard error does not hold the error and the failed run:\n${error}")
  endif()
  if(NOT output MATCHES "\nKavri:   ${line}[^\n]*\n" OR NOT output MATCHES "\nKavri: [1-9][0-9]* error line\\(s\\) logged, the first: \"[^\n]*")
    message(FATAL_ERROR "${what}: the summary does not say what failed:\n${output}")
  endif()
  message(STATUS "${what}: the scene failed")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
