# SIGINT and SIGTERM end a run at the next frame boundary: the shut-down and the summary so far,
# "interrupted at frame N of M", and exit status 128 + the signal. The output goes to a file, as
# when a run is redirected: every line reaches it whole and in time.
# Called by CTest as: cmake -DPROGRAM=<path to the program> -DNAME=<its name> -DWORK_DIR=<scratch folder> -P LaunchInterrupt.cmake,
# from the tree's root.
#
# The program runs in the foreground of a shell (exec), which a background watcher of the same shell
# signals once the output file shows the frames have begun. So nothing depends on timing: the run
# asks for more frames than it can reach, and the signal comes whenever the file says so.

file(MAKE_DIRECTORY ${WORK_DIR})
set(max_frames 999999999)

foreach(case "INT;130" "TERM;143")
  list(GET case 0 signal)
  list(GET case 1 status)
  set(out ${WORK_DIR}/Sig${signal}.txt)
  file(REMOVE ${out})
  # The watcher gives up after 120 s without the line; the program is then not signalled, and the
  # run ends by the timeout below, which the checks report.
  set(script [=[
out=$1; signal=$2; shift 2
( tries=0
  while ! grep -q ': engine initialised; running' "$out" 2>/dev/null; do
    tries=$((tries + 1)); [ $tries -gt 1200 ] && exit 1; sleep 0.1
  done
  kill -s "$signal" $$ ) &
exec "$@" >"$out" 2>&1
]=])
  execute_process(COMMAND sh -c "${script}" sh ${out} ${signal} ${PROGRAM} -frames=${max_frames}
    RESULT_VARIABLE result
    TIMEOUT 240)
  file(READ ${out} output)
  if(NOT result STREQUAL "${status}")
    message(FATAL_ERROR "${NAME} sent SIG${signal} exited with \"${result}\", not ${status}:\n${output}")
  endif()
  if(NOT output MATCHES "\n${NAME}: interrupted at frame ([0-9]+) of ${max_frames}\n")
    message(FATAL_ERROR "${NAME} sent SIG${signal} did not say at which frame it was interrupted:\n${output}")
  endif()
  set(frame ${CMAKE_MATCH_1})
  # The frames it ran, the summary so far, and the end of the shut-down, ending with a whole line.
  foreach(line
      "\n${NAME}: ran ${frame} frame\\(s\\); shutting down\n"
      "\n${NAME}: summary: [0-9]+ scene\\(s\\)\n"
      "\n${NAME}: ${frame} frame\\(s\\) in [0-9.]+ s, "
      "\n${NAME}: error: the run was interrupted by SIG${signal} at frame ${frame} of ${max_frames}[^\n]* \\(exit status ${status}\\)\n"
      "\n${NAME}: shut down\n$")
    if(NOT output MATCHES "${line}")
      message(FATAL_ERROR "${NAME} sent SIG${signal} did not print \"${line}\":\n${output}")
    endif()
  endforeach()
endforeach()
