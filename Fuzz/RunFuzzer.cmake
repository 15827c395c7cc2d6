# One short fuzzing run: a fresh corpus from the target's seeds, then libFuzzer for SECONDS over
# it and the kept inputs. A crash fails the run and leaves its input in WORK/ as crash-*: keep it
# in Fuzz/Crashes/<Name>/ once mended, so every later build replays it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(COMMAND ${REPLAY} --write-seeds ${WORK}/corpus RESULT_VARIABLE seeds_result)
if(NOT seeds_result EQUAL 0)
  message(FATAL_ERROR "${NAME}: writing the seeds failed")
endif()
set(dirs ${WORK}/corpus)
if(EXISTS ${KEPT})
  list(APPEND dirs ${KEPT})
endif()
# Every target has a seed of a megabyte or more, so that growth with size is exercised: the
# longest input is neither truncated nor refused, and mutations may grow a little past it.
set(max_len 1048576)
foreach(dir ${dirs})
  file(GLOB_RECURSE inputs ${dir}/*)
  foreach(input ${inputs})
    file(SIZE ${input} input_size)
    if(input_size GREATER max_len)
      set(max_len ${input_size})
    endif()
  endforeach()
endforeach()
math(EXPR max_len "${max_len} + 4096")
# A target declared with MAX_LEN explores small inputs instead: its largest seed parses at a few
# executions a second under the sanitizers and is truncated here, while the replay runs it whole.
if(MAX_LEN)
  set(max_len ${MAX_LEN})
endif()
# The parsers log every rejected input; writing those lines would take most of the run, so the
# target's own output is dropped (libFuzzer's and the sanitizers' reports still come through).
# A fixed seed makes a run repeat the mutations of the last: a longer run with the same seed
# (KAVRI_FUZZ_SECONDS) covers everything a shorter one tries.
execute_process(COMMAND ${FUZZER} -seed=1 -max_total_time=${SECONDS} -max_len=${max_len} -timeout=20 -rss_limit_mb=2048
    -malloc_limit_mb=1024 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix=${WORK}/ ${dirs}
  RESULT_VARIABLE fuzz_result)
if(NOT fuzz_result EQUAL 0)
  message(FATAL_ERROR "${NAME}: the fuzzer found an input that fails (see ${WORK}/)")
endif()
