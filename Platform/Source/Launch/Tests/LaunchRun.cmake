# Runs the launcher the way the README does and checks what it prints.
# Called by CTest as: cmake -DPROGRAM=<path to the program> -DNAME=<its name> -P LaunchRun.cmake

function(run_program)
  execute_process(COMMAND ${PROGRAM} ${ARGN}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_line pattern)
  if(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "${NAME} did not print \"${pattern}\". It printed:\n${output}")
  endif()
endfunction()

# A normal run: boot, every loading phase, exactly the frames asked for, shut-down.
run_program(-frames=4)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} -frames=4 exited with ${result}:\n${output}")
endif()
expect_line("${NAME}: starting")
foreach(phase EarliestPossible PostConfigInit PostSplashScreen PreEarlyLoadingScreen PreLoadingScreen PreDefault Default PostDefault PostEngineInit)
  expect_line("${NAME}: loading phase ${phase} complete")
endforeach()
expect_line("module Core started")
expect_line("ran 4 frame\\(s\\); shutting down")
expect_line("module Core shut down")
expect_line("${NAME}: shut down")
# Nothing waited for in vain.
expect_line("${NAME}: 0 wait\\(s\\) ended by timeout")

# Start-up and shut-down run in opposite orders.
string(FIND "${output}" "module Core started" core_started)
string(FIND "${output}" "module Engine started" engine_started)
string(FIND "${output}" "module Engine shut down" engine_stopped)
string(FIND "${output}" "module Core shut down" core_stopped)
if(NOT (core_started LESS engine_started AND engine_stopped LESS core_stopped))
  message(FATAL_ERROR "modules did not start and stop in reverse order:\n${output}")
endif()

# The game module starts last, after every loading phase, and the game world opens.
string(REGEX MATCHALL "module [A-Za-z0-9_]+ started" started "${output}")
list(GET started -1 last_started)
string(FIND "${output}" "${last_started}" last_started_at)
string(FIND "${output}" "loading phase PostEngineInit complete" post_engine_init_done)
if(NOT post_engine_init_done LESS last_started_at)
  message(FATAL_ERROR "a module started before the last loading phase was the last to start:\n${output}")
endif()
expect_line("game world opened")

# Zero frames boots and shuts down cleanly.
run_program(-frames=0)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} -frames=0 exited with ${result}:\n${output}")
endif()
expect_line("ran 0 frame\\(s\\)")

# The switches ignore case, as the help says, and the frame rate is the one asked for.
run_program(-FRAMES=2 -Fps=60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} -FRAMES=2 -Fps=60 exited with ${result}:\n${output}")
endif()
expect_line("running 2 frame\\(s\\) of 0\\.0167 s")
expect_line("ran 2 frame\\(s\\)")

# The ends of the frame rates accepted run sound.
foreach(case "1;1\\.0000" "1000;0\\.0010")
  list(GET case 0 fps)
  list(GET case 1 step)
  run_program(-frames=3 -fps=${fps})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NAME} -frames=3 -fps=${fps} exited with ${result}:\n${output}")
  endif()
  expect_line("running 3 frame\\(s\\) of ${step} s")
  expect_line("${NAME}: the run succeeded")
endforeach()

# A sound run ends with its summary on standard output: a line per scene that ran, each ok or
# naming the step the run ended before (not a failure); the
# frames with their timings and the peak memory; no wait ended by timeout, no error line; success
# and exit 0. Standard error holds nothing but progress lines.
execute_process(COMMAND ${PROGRAM} -frames=4 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} -frames=4 exited with ${result}:\n${output}${error}")
endif()
string(REGEX REPLACE "${NAME}: frame [0-9]+ of [0-9]+, [0-9.]+ frames per second\n" "" other_errors "${error}")
if(NOT other_errors STREQUAL "")
  message(FATAL_ERROR "${NAME} -frames=4 printed on standard error:\n${error}")
endif()
string(FIND "${output}" "${NAME}: summary: " summary_at)
if(summary_at EQUAL -1)
  message(FATAL_ERROR "${NAME} -frames=4 printed no summary:\n${output}")
endif()
string(SUBSTRING "${output}" ${summary_at} -1 summary)
if(NOT summary MATCHES "^${NAME}: summary: ([0-9]+) scene\\(s\\)\n((${NAME}:   [^\n]*\n)*)${NAME}: 4 frame\\(s\\) in [0-9.]+ s, [0-9.]+ ms per frame; [0-9.]+ s of wall time in all; peak memory [1-9][0-9]* MB\n${NAME}: 0 wait\\(s\\) ended by timeout\n${NAME}: 0 error line\\(s\\) logged\n${NAME}: the run succeeded: every scene did what it expects \\(exit status 0\\)\n${NAME}: shut down\n$")
  message(FATAL_ERROR "${NAME} -frames=4 did not end with the summary of a sound run:\n${summary}")
endif()
set(num_scenes ${CMAKE_MATCH_1})
# Each line one list element: the lines' own semicolons would split them.
string(REPLACE ";" "," scenes "${CMAKE_MATCH_2}")
string(REGEX MATCHALL "${NAME}:   [^\n]*: (ok|not reached: the run ended at frame 4 before [^\n]*)\n" ok_lines "${scenes}")
string(REGEX MATCHALL "${NAME}:   [^\n]*\n" scene_lines "${scenes}")
list(LENGTH ok_lines num_ok)
list(LENGTH scene_lines num_lines)
if(NOT num_lines EQUAL num_scenes OR NOT num_ok EQUAL num_scenes)
  message(FATAL_ERROR "${NAME} -frames=4 summed up ${num_scenes} scene(s) in ${num_lines} line(s), ${num_ok} ok:\n${summary}")
endif()

# Console commands given with -ExecCmds run once every module is up, before the world opens.
execute_process(COMMAND ${PROGRAM} -frames=1 "-ExecCmds=r.Test.Unknown.Unused 1" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 120)
if(NOT result EQUAL 1 OR NOT output STREQUAL "")
  message(FATAL_ERROR "${NAME} with an unknown console command did not stop before starting (exit ${result}):\n${output}${error}")
endif()
execute_process(COMMAND ${PROGRAM} -frames=1 "-ExecCmds=r.Nanite.Foliage 1, r.Nanite.AllowAssemblies 0" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} -ExecCmds=\"r.Nanite.Foliage 1, r.Nanite.AllowAssemblies 0\" exited with ${result}:\n${output}")
endif()
foreach(line "${NAME}: console: r.Nanite.Foliage 1\nr.Nanite.Foliage = \"1\"" "${NAME}: console: r.Nanite.AllowAssemblies 0\nr.Nanite.AllowAssemblies = \"0\"")
  string(FIND "${output}" "${line}" at)
  string(FIND "${output}" "game world opened" opened)
  if(at EQUAL -1 OR NOT at LESS opened)
    message(FATAL_ERROR "${NAME} did not run \"${line}\" before the world opened:\n${output}")
  endif()
endforeach()
