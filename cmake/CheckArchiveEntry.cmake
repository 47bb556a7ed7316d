# Fails unless the zip or jar ARCHIVE holds ENTRY with exactly the bytes of
# the file EXPECTED.
#   cmake -DARCHIVE=x.jar -DENTRY=META-INF/a.pro -DEXPECTED=a.pro -DWORK=dir -P CheckArchiveEntry.cmake
foreach(var ARCHIVE ENTRY EXPECTED WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ARCHIVE} WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ARCHIVE}: ${errors}")
endif()
if(NOT EXISTS ${WORK}/${ENTRY})
  message(FATAL_ERROR "${ARCHIVE} has no ${ENTRY}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${ENTRY} ${EXPECTED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${ENTRY} of ${ARCHIVE} differs from ${EXPECTED}")
endif()
message(STATUS "${ARCHIVE} holds ${ENTRY}")
