# The launcher is the platform's: its sources name neither the program it is built into nor any
# module declared outside the platform (the game's, the plug-ins'). What it loads last and what its
# help lists come from the target that builds it and from the switches the linked modules register.
# Called by CTest as: cmake -DLAUNCH_DIR=<this folder's parent> -DNAMES=<name,name,...> -P LaunchNamesNoGame.cmake

string(REPLACE "," ";" names "${NAMES}")
file(GLOB_RECURSE sources ${LAUNCH_DIR}/Private/*)
set(found "")
foreach(source ${sources})
  file(READ ${source} text)
  foreach(name ${names})
    string(REGEX MATCHALL "[^\n]*[^A-Za-z0-9_\n]${name}[^A-Za-z0-9_][^\n]*" lines "\n${text}\n")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(APPEND found "\n${source}: names ${name}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The launcher names what the target that builds it should tell it:${found}")
endif()
