# The headless mesh-blend scene: every one of the 500 cubes must be blended, no two overlapping
# cubes of one size class may share an ID (ten to a cluster fit each class's IDs), and the view
# must record the blend pass with the default permutation.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriMeshBlendRun.cmake
execute_process(COMMAND ${KAVRI} -frames=1 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=1 exited with ${result}:\n${output}")
endif()
string(REGEX MATCH "mesh blend: ([0-9]+) of ([0-9]+) component\\(s\\) blended in [0-9]+ activator tick\\(s\\); ([0-9]+) of ([0-9]+) overlapping pair\\(s\\) of one size class share an ID" line "${output}")
if(NOT line)
  message(FATAL_ERROR "Kavri did not report its mesh-blend scene. It printed:\n${output}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL 500 OR NOT CMAKE_MATCH_2 EQUAL 500 OR NOT CMAKE_MATCH_3 EQUAL 0 OR NOT CMAKE_MATCH_4 EQUAL 2250)
  message(FATAL_ERROR "Unexpected mesh-blend report: ${line}")
endif()
if(NOT output MATCHES "mesh blend: the rendered view recorded the \"MeshBlend\" pass with permutation 14")
  message(FATAL_ERROR "Kavri did not record the blend pass. It printed:\n${output}")
endif()
