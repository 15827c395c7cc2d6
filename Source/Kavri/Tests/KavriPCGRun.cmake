# The headless run with -PCG: the procedural component samples the plane h = 100 + 0.25 X under
# its box (189 points, X -400 to 400, 21 rows), queries the layer (0 to 200), passes them through a
# voxel graph, and once the plane is lifted at frame 30 regenerates once with no point.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriPCGRun.cmake
execute_process(COMMAND ${KAVRI} -frames=90 -PCG RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=90 -PCG exited with ${result}:\n${output}")
endif()

foreach(line IN ITEMS
    "voxel pcg: generation 1: 189 points, X -400 to 400, 21 rows"
    "voxel pcg: generation 1: QueryValue 0 to 200"
    "voxel pcg: generation 1: 189 out of the voxel graph"
    "voxel pcg: lifted the plane 1000 at frame 30"
    "voxel pcg: generation 2: 0 points"
    "voxel pcg: generation 2: 0 out of the voxel graph")
  string(FIND "${output}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the run did not print \"${line}\":\n${output}")
  endif()
endforeach()
# Both voxel nodes, the sampler and the query, are tracked.
string(FIND "${output}" "voxel pcg: 2 of 2 tracked keys bumped since the lift; 1 regeneration(s)" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the lift did not bump every tracked key and regenerate once:\n${output}")
endif()
if(output MATCHES "voxel pcg: generation 3")
  message(FATAL_ERROR "the component regenerated more than once:\n${output}")
endif()
