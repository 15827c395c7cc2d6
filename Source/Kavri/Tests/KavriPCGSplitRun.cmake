# The headless run with -PCG, its second voxel graph call: the sampled points split by X > 0, the
# right side lifted by 50, snapped back onto the plane h = 100 + 0.25 X and pruned at 150; the left
# side comes out on "Rejected". After the lift at frame 30 both sides are empty.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriPCGSplitRun.cmake
execute_process(COMMAND ${KAVRI} -frames=90 -PCG RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=90 -PCG exited with ${result}:\n${output}")
endif()

foreach(line IN ITEMS
    "voxel pcg: generation 1: split 84 true, 105 rejected"
    # Rows and columns are 100 apart: a kept point prunes its row neighbours and the next row.
    "voxel pcg: generation 1: 22 kept, x = 100 and 300, even rows of 21"
    "voxel pcg: generation 1: 22 of 22 kept at Z = 100 + 0.25 X"
    "voxel pcg: generation 2: split 0 true, 0 rejected"
    "voxel pcg: generation 2: 0 kept")
  string(FIND "${output}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the run did not print \"${line}\":\n${output}")
  endif()
endforeach()
if(output MATCHES "voxel pcg: generation 3")
  message(FATAL_ERROR "the component regenerated more than once:\n${output}")
endif()
