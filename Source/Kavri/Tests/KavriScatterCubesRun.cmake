# The headless run with -Scatter scatters cubes through a scatter actor around an invoker on the
# slope away from the other scenes: 19 chunks of 32 m, 81 cubes in each of the 9 on the terrain's
# level (729 in all), none in the others; after the invoker moves one chunk on X, 10 chunks are
# kept, 9 made and 9 released, and the new chunks hold the same. Run at one worker thread from
# the start and at all workers, the run prints the same lines, the transforms' hash included.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriScatterCubesRun.cmake

# run(<out> <switches...>): the run's cube lines, in order.
function(run out)
  execute_process(COMMAND ${KAVRI} -frames=90 -Scatter ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Kavri -frames=90 -Scatter ${ARGN} exited with ${result}:\n${output}")
  endif()
  string(REGEX MATCHALL "voxel scatter: (cube chunk [^\n]*|cubes in [^\n]*|after the invoker moved[^\n]*|cube instance transforms hash [0-9a-f]+)" found "${output}")
  set(${out} "${found}" PARENT_SCOPE)
  set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

run(one -ScatterOneWorker)
run(all)

foreach(name one all)
  set(lines "${${name}}")
  list(FIND lines "voxel scatter: after the invoker moved: 10 chunks kept, 9 made, 9 released" moved)
  if(moved EQUAL -1)
    message(FATAL_ERROR "the invoker's move did not keep 10 chunks, make 9 and release 9 (${name}):\n${${name}_output}")
  endif()
  list(LENGTH lines num)
  # 19 chunk lines and a total, the move, 19 chunk lines and a total, the hash.
  if(NOT num EQUAL 42)
    message(FATAL_ERROR "the run printed ${num} cube lines, not 42 (${name}):\n${${name}_output}")
  endif()
  # Before and after the move: 81 cubes in each chunk on the terrain's level, none above or below.
  math(EXPR after "${moved} + 1")
  list(SUBLIST lines 0 ${moved} first)
  list(SUBLIST lines ${after} 20 second)
  foreach(when first second)
    string(REGEX MATCHALL "cube chunk \\([-0-9]+, [-0-9]+, 0\\): 81 instances" level "${${when}}")
    string(REGEX MATCHALL "cube chunk \\([-0-9]+, [-0-9]+, -?1\\): 0 instances" off_level "${${when}}")
    list(LENGTH level num_level)
    list(LENGTH off_level num_off_level)
    list(FIND ${when} "voxel scatter: cubes in 19 chunks, 9 of them with 81 instances, 729 in all" total)
    if(total EQUAL -1 OR NOT num_level EQUAL 9 OR NOT num_off_level EQUAL 10)
      message(FATAL_ERROR "the ${when} cubes are not 19 chunks with 81 in each of the 9 on the terrain's level (${name}):\n${${name}_output}")
    endif()
  endforeach()
endforeach()
if(NOT one STREQUAL all)
  # The first line that differs leads: a long message may reach the reader cut short.
  foreach(index RANGE 41)
    list(GET one ${index} one_line)
    list(GET all ${index} all_line)
    if(NOT one_line STREQUAL all_line)
      set(first ${index})
      break()
    endif()
  endforeach()
  string(REPLACE ";" "\n" one "${one}")
  string(REPLACE ";" "\n" all "${all}")
  message(FATAL_ERROR "one worker thread and all workers placed other cubes, first at line ${first}:\n${one_line}\n${all_line}\nall of them:\n${one}\n---\n${all}")
endif()
