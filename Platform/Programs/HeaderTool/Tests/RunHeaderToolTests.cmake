# Runs the header tool over the sample headers: every header under Good/ must generate, every
# header under Bad/ must stop the tool with the "file:line: reason" listed in Bad/Expected.txt.
file(REMOVE_RECURSE ${WORK_DIR})
file(GLOB good_headers ${TESTS_DIR}/Good/*.h)
execute_process(COMMAND ${TOOL} --module Sample --output ${WORK_DIR}/Good ${good_headers}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "good headers failed:\n${err}")
endif()
foreach(expected_file Inc/SampleTypes.generated.h SampleTypes.gen.cpp Sample.init.gen.cpp)
  if(NOT EXISTS ${WORK_DIR}/Good/${expected_file})
    message(FATAL_ERROR "missing output ${expected_file}")
  endif()
endforeach()
file(READ ${WORK_DIR}/Good/SampleTypes.gen.cpp generated)
foreach(needle
    "B.AddBitfieldBool(TEXT(\"bFlag\")"
    "decltype(ThisType::Nested)"
    "TEXT(\"ESampleMode::Second\"), static_cast<int64>(ESampleMode::Second)"
    "(CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm)"
    "(CPF_Parm | CPF_OutParm | CPF_ReferenceParm)"
    "{TEXT(\"CPP_Default_Scale\"), TEXT(\"1.5f\")}"
    "{TEXT(\"ToolTip\"), TEXT(\"a value, with a comma\")}"
    "C.AddInterface<ThisType, ISampleInterface>()"
    "TEXT(\"FSampleExported\"), (STRUCT_RequiredAPI)"
    "UECodeGen_Private::CachePublished("
    "TEXT(\"SampleOnChanged__DelegateSignature\"), (FUNC_Public | FUNC_Delegate | FUNC_MulticastDelegate | FUNC_HasOutParms)"
    "TMap<FName, int32> Counts{};"
    "UFunction* FSampleOnChanged::GetSignatureFunction()"
    "TEXT(\"SampleQuery__DelegateSignature\"), (FUNC_Public | FUNC_Delegate | FUNC_HasOutParms)"
    "decltype(ThisType::OnChanged)")
  string(FIND "${generated}" "${needle}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "generated source lacks: ${needle}")
  endif()
endforeach()
string(FIND "${generated}" "EditorOnly" found)
if(NOT found EQUAL -1)
  message(FATAL_ERROR "an editor-only property was registered")
endif()

# A marked header the build does not compile on its own (markup added after configuring) goes
# into the module unit and is reported as pending; once compiled on its own it leaves both.
foreach(compiled "" "SampleTypes")
  file(WRITE ${WORK_DIR}/Compiled.txt "${compiled}\n")
  execute_process(COMMAND ${TOOL} --module Sample --output ${WORK_DIR}/Good
      --compiled-file ${WORK_DIR}/Compiled.txt --pending-file ${WORK_DIR}/Pending.txt ${good_headers}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "good headers failed with a compiled list:\n${err}")
  endif()
  file(READ ${WORK_DIR}/Good/Sample.init.gen.cpp module_unit)
  file(READ ${WORK_DIR}/Pending.txt pending)
  string(FIND "${module_unit}" "#include \"${WORK_DIR}/Good/SampleTypes.gen.cpp\"" included)
  if(compiled STREQUAL "")
    if(included EQUAL -1 OR NOT pending STREQUAL "SampleTypes\n")
      message(FATAL_ERROR "a header marked after configuring is not in the module unit or not pending:\n${module_unit}\npending: ${pending}")
    endif()
  elseif(NOT included EQUAL -1 OR NOT pending STREQUAL "")
    message(FATAL_ERROR "a header compiled on its own is still in the module unit or pending:\n${module_unit}\npending: ${pending}")
  endif()
endforeach()

file(STRINGS ${TESTS_DIR}/Bad/Expected.txt expectations)
foreach(line ${expectations})
  string(REGEX MATCH "^([^:]+):([0-9]+): (.*)$" _ "${line}")
  set(header ${CMAKE_MATCH_1})
  set(line_number ${CMAKE_MATCH_2})
  set(reason ${CMAKE_MATCH_3})
  execute_process(COMMAND ${TOOL} --module Bad --output ${WORK_DIR}/Bad ${TESTS_DIR}/Bad/${header}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${header}: the tool accepted a broken header")
  endif()
  string(FIND "${err}" "${header}:${line_number}: error: " at_position)
  string(FIND "${err}" "${reason}" has_reason)
  if(at_position EQUAL -1 OR has_reason EQUAL -1)
    message(FATAL_ERROR "${header}: expected '${header}:${line_number}: error: ...${reason}...', got:\n${err}")
  endif()
  if(EXISTS ${WORK_DIR}/Bad/Bad.init.gen.cpp)
    message(FATAL_ERROR "${header}: the tool wrote output for a failed run")
  endif()
endforeach()
message(STATUS "header tool samples: all passed")
