# The headless run on collision: the walker carries a waiting collision invoker and a capsule
# sweep under it hits the terrain every frame, and every chunk the walker enters had its collider
# before. Chunks built synchronously after frame 1 are no fault: an edit of the world made in a
# frame after this run's wait starts a state that slow workers may not have computed by the next
# frame's invoker check, and the waiting invoker then builds the walker's chunk itself. The walker is a navigation invoker too:
# at frame 150 a path 2000 units ahead is found on the navigation tiles built around it.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriCollisionRun.cmake
execute_process(COMMAND ${KAVRI} -frames=150 -Collision RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=150 -Collision exited with ${result}:\n${output}")
endif()
if(NOT output MATCHES "voxel collision: the walker carries a waiting collision invoker \\(Radius 1000\\) at frame [0-9]+")
  message(FATAL_ERROR "the walker got no collision invoker:\n${output}")
endif()
if(NOT output MATCHES "voxel collision: [0-9]+ frames, ([0-9]+) sweeps hit the terrain, 0 missed; ([1-9][0-9]*) colliders at most; [1-9][0-9]* synchronous builds \\([0-9]+ after frame 1\\); ([1-9][0-9]*) chunks entered, 0 without collider; least lead [0-9.]+ s")
  message(FATAL_ERROR "the walker did not stay on collision built ahead of it:\n${output}")
endif()
if(NOT output MATCHES "navigation: paths found 1 of 1, last path [0-9]+ units in [0-9]+ points, navigation components [1-9][0-9]*, tiles rebuilt [1-9][0-9]*")
  message(FATAL_ERROR "no path was found ahead of the walker:\n${output}")
endif()
