# The headless run with rendering on: the voxel world meshes the run's stamps around the walker,
# who carries a camera invoker. Every rendered state prints its pass; refinement goes on state
# after state until a pass meshes nothing, and the chunk under the walker is then a leaf of LOD 0.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriRenderRun.cmake
execute_process(COMMAND ${KAVRI} -frames=150 -Render RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=150 -Render exited with ${result}:\n${output}")
endif()
if(NOT output MATCHES "voxel render: the walker carries a camera invoker at frame [0-9]+")
  message(FATAL_ERROR "the walker got no camera invoker:\n${output}")
endif()
string(REGEX MATCHALL "voxel render: Dized State [0-9]+: [0-9]+ leaves, [0-9]+ chunks meshed \\([0-9]+ empty\\), [0-9]+ triangles, [0-9.]+ ms mean, [0-9.]+ ms longest per chunk" states "${output}")
list(LENGTH states num_states)
if(num_states LESS 2)
  message(FATAL_ERROR "fewer than two rendered states printed their pass:\n${output}")
endif()
if(NOT output MATCHES "voxel render: Dized State [0-9]+: [0-9]+ leaves, [1-9][0-9]* chunks meshed \\([0-9]+ empty\\), [1-9][0-9]* triangles")
  message(FATAL_ERROR "no state meshed a chunk with triangles:\n${output}")
endif()
if(NOT output MATCHES "voxel render: Dized State [0-9]+ meshed nothing, the refinement has ended; the walker's chunk is a LOD-0 leaf\n")
  message(FATAL_ERROR "the refinement did not end with the walker's chunk a LOD-0 leaf:\n${output}")
endif()
# The chunks' material records and tables went to the GPU data pools, whose textures start at 1024.
if(NOT output MATCHES "voxel render: Dized State [0-9]+ pools, Dized.ChunkIndices 1024 \\([1-9][0-9]* used bytes\\), Dized.Materials 1024 \\([1-9][0-9]* used bytes\\)")
  message(FATAL_ERROR "no state printed pool textures of side 1024 holding chunk data:\n${output}")
endif()
