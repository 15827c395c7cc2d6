# The headless run with -SculptTool, from the repository root: a volume sculpt on the world's
# volume layer sculpts a sphere of radius 1000 at the walker through the synchronous Blueprint
# functions (the volume layer there is inside matter), takes a compressed save and clears the data
# (the terrain's own distance comes back, and the hash changes), then loads the save: the hash is
# the sphere's again and the centre is inside matter again.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriSculptToolRun.cmake
execute_process(COMMAND ${KAVRI} -frames=12 -SculptTool RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=12 -SculptTool exited with ${result}:\n${output}")
endif()
if(NOT output MATCHES "sculpt tool: a volume sculpt on DefaultStack's volume layer at frame 2\n")
  message(FATAL_ERROR "the volume sculpt was not added on the world's volume layer:\n${output}")
endif()
string(REGEX MATCH "sculpt tool: sphere of radius 1000 at the walker \\([^)]*\\) at frame 4: hash ([0-9a-f]+); distance at the centre (-[0-9.]+)\n" sphere "${output}")
if(NOT sphere)
  message(FATAL_ERROR "the sphere was not sculpted inside matter at the walker:\n${output}")
endif()
set(sphere_hash ${CMAKE_MATCH_1})
string(REGEX MATCH "sculpt tool: saved and cleared at frame 6: save of [1-9][0-9]* bytes \\(compressed true\\); hash ([0-9a-f]+); distance at the centre ([0-9][0-9.]*)\n" cleared "${output}")
if(NOT cleared)
  message(FATAL_ERROR "the save or the clear went wrong (the centre must show the terrain above ground again):\n${output}")
endif()
if(CMAKE_MATCH_1 STREQUAL sphere_hash)
  message(FATAL_ERROR "clearing left the sphere's hash:\n${output}")
endif()
if(NOT output MATCHES "sculpt tool: loaded at frame 8: hash ${sphere_hash} \\(equal to the sphere's\\); distance at the centre -[0-9.]+\n")
  message(FATAL_ERROR "the save did not bring the sphere back:\n${output}")
endif()
