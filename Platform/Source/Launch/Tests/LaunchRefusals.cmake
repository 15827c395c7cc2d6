# What no linked module reads is refused before anything starts: one line naming it, with the
# -help hint, and exit 1.
# Called by CTest as: cmake -DPROGRAM=<path to the program> -DNAME=<its name> -DSOURCE_DIR=<the tree> -P LaunchRefusals.cmake

# expect_refusal(<what the line must say> <argument>...)
function(expect_refusal expected)
  execute_process(COMMAND ${PROGRAM} ${ARGN}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 60)
  string(REPLACE ";" " " arguments "${ARGN}")
  if(NOT result EQUAL 1)
    message(FATAL_ERROR "${NAME} ${arguments} exited with ${result}, not 1:\n${output}")
  endif()
  string(FIND "${output}" "${expected}" found)
  string(REGEX MATCHALL "\n" line_ends "${output}")
  list(LENGTH line_ends num_lines)
  if(found EQUAL -1 OR NOT num_lines EQUAL 1 OR NOT output MATCHES "^${NAME}: error: .* \\(${NAME} -help lists the switches\\)\n$")
    message(FATAL_ERROR "${NAME} ${arguments} did not print one error line saying \"${expected}\" with the -help hint. It printed:\n${output}")
  endif()
endfunction()

expect_refusal("unknown switch \"-bogus\"" -frames=0 -bogus)
expect_refusal("unknown switch \"-h\"" -h)
expect_refusal("unknown switch \"--frames=2\"" --frames=2)
expect_refusal("unknown switch \"-=3\"" -=3)
expect_refusal("\"extra\" is not a switch" -frames=0 extra)
expect_refusal("-frames= is given more than once (\"-FRAMES=4\" again)" -frames=3 -FRAMES=4)
expect_refusal("-frames= is given more than once (\"-frames=3\" again)" -frames=3 -fps=30 -frames=3)
expect_refusal("\"-frames\" needs a value: -frames=<N>" -frames)

# A project directory must be a directory that exists.
expect_refusal("-ProjectDir= needs an existing directory, not \"/nonexistent\"" -frames=0 -ProjectDir=/nonexistent)
expect_refusal("-ProjectDir= needs an existing directory, not \"${PROGRAM}\"" -ProjectDir=${PROGRAM})
expect_refusal("-ProjectDir= needs an existing directory, not \"\"" -ProjectDir=)

# A frame count that is not a whole number in range (or none): digits only.
expect_refusal("-frames= needs a whole number of frames from 0 to 999999999, not \"\"" -frames=)
foreach(bad abc -2 1x 4294967297 1000000000 +5 " 5" 5e1 0x10)
  expect_refusal("-frames= needs a whole number of frames from 0 to 999999999, not \"${bad}\"" -frames=${bad})
endforeach()

# A frame rate that is not a number in the range the scenes are sound over, or has a blank.
foreach(bad "" abc 0 0.999 -30 1000.001 1001 10001 1e-39 1e-300 1e300 30fps nan inf -inf " 30" "30 " "3 0")
  expect_refusal("-fps= needs a frame rate from 1 to 1000 frames per second, not \"${bad}\"" -frames=0 "-fps=${bad}")
endforeach()

# Console commands: each must be one the linked modules register; none may be empty.
expect_refusal("-ExecCmds=: \"no.such.command\" is not a console command or variable" -frames=0 "-ExecCmds=no.such.command 1")
expect_refusal("-ExecCmds= needs console commands separated by commas, not \"\"" -ExecCmds=)
expect_refusal("-ExecCmds= needs console commands separated by commas, not \"r.Nanite.Foliage 1,,r.Nanite.Foliage 0\"" "-ExecCmds=r.Nanite.Foliage 1,,r.Nanite.Foliage 0")
# A value the variable's own type cannot take: an integer, a number, a bool.
expect_refusal("-ExecCmds=: \"r.Nanite.Foliage banana\" cannot run: the console variable expects an integer" "-ExecCmds=r.Nanite.Foliage 1, r.Nanite.Foliage banana")
expect_refusal("-ExecCmds=: \"r.Nanite.Foliage 1x\" cannot run: the console variable expects an integer" "-ExecCmds=r.Nanite.Foliage 1x")
expect_refusal("-ExecCmds=: \"pcg.SamplerMemoryThreshold banana\" cannot run: the console variable expects a number" "-ExecCmds=pcg.SamplerMemoryThreshold banana")
expect_refusal("-ExecCmds=: \"pcg.SamplerMemoryThreshold nan\" cannot run: the console variable expects a number" "-ExecCmds=pcg.SamplerMemoryThreshold nan")
expect_refusal("-ExecCmds=: \"pcg.Actor.AllowReuse banana\" cannot run: the console variable expects a bool (true, false, yes, no, on, off or a number)" "-ExecCmds=pcg.Actor.AllowReuse banana")

# However long an argument, the line quotes its first 200 characters.
string(REPEAT "x" 5000 long)
string(REPEAT "x" 200 first)
expect_refusal("-frames= needs a whole number of frames from 0 to 999999999, not \"${first}...\" (5000 characters)" -frames=${long})
string(REPEAT "x" 199 first_after_dash)
expect_refusal("unknown switch \"-${first_after_dash}...\" (5001 characters)" -${long})

# An existing project directory is accepted.
execute_process(COMMAND ${PROGRAM} -frames=0 -ProjectDir=${SOURCE_DIR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 120)
if(NOT result EQUAL 0 OR NOT output MATCHES "ran 0 frame\\(s\\)")
  message(FATAL_ERROR "${NAME} -ProjectDir=${SOURCE_DIR} exited with ${result}:\n${output}")
endif()
