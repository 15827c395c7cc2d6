# "Kavri -help" prints exactly what the README shows under "`Kavri -help` prints": the launcher's
# switches and those of the modules linked into Kavri, so the two agree on every switch.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -DREADME=<README.md> -P KavriHelp.cmake
execute_process(COMMAND ${KAVRI} -help RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE help TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -help exited with ${result}:\n${help}")
endif()

# The README's indented block after the paragraph that starts with "`Kavri -help` prints".
file(READ ${README} readme)
string(FIND "${readme}" "\n`Kavri -help` prints" start)
if(start EQUAL -1)
  message(FATAL_ERROR "the README has no line starting with \"`Kavri -help` prints\"")
endif()
string(SUBSTRING "${readme}" ${start} -1 readme)
string(REGEX REPLACE "^\n([^\n]+\n)+\n" "" readme "${readme}")
string(REGEX MATCH "^(    [^\n]*\n|\n)+" block "${readme}")
string(REGEX REPLACE "\n+$" "\n" block "${block}")
string(REGEX REPLACE "(^|\n)    " "\\1" block "${block}")
if(NOT help STREQUAL block)
  message(FATAL_ERROR "Kavri -help and the README differ. Kavri -help prints:\n${help}\nThe README shows:\n${block}")
endif()
