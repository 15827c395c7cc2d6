# The headless voxel world, run from the repository root (the default stack is its content): begin play returns with the first state rendered, the move at frame 30
# rebuilds the layers and a second state is rendered, and the default stack has one height and one
# volume layer.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriVoxelWorldRun.cmake
execute_process(COMMAND ${KAVRI} -frames=60 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=60 exited with ${result}:\n${output}")
endif()
if(NOT output MATCHES "voxel world: spawned at the origin; begin play returned after [0-9.]+ s with IsVoxelWorldReady true")
  message(FATAL_ERROR "begin play did not return with the voxel world ready:\n${output}")
endif()
if(NOT output MATCHES "voxel world: Dized State 1 rendered at frame 0\n")
  message(FATAL_ERROR "the first state was not rendered by begin play:\n${output}")
endif()
if(NOT output MATCHES "voxel world: moved 1000 units on X at frame 30")
  message(FATAL_ERROR "the voxel world was not moved:\n${output}")
endif()
if(NOT output MATCHES "voxel world after 60 frame\\(s\\): states rendered 1, 2; layers rebuilt after the move; stack DefaultStack: 1 height layer\\(s\\), 1 volume layer\\(s\\)")
  message(FATAL_ERROR "unexpected voxel world report:\n${output}")
endif()
