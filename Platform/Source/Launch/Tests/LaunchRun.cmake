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
