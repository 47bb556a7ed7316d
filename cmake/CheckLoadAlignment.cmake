# Fails unless every LOAD segment of an ELF file is aligned to at least
# MIN_ALIGN bytes: the library must load on kernels with 16 KB pages.
#   cmake -DREADELF=readelf -DFILE=libqevbank.so -DMIN_ALIGN=16384 -P CheckLoadAlignment.cmake
# readelf reads ELF files of any machine, so a cross build checks its own.
foreach(var READELF FILE MIN_ALIGN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
execute_process(COMMAND ${READELF} -lW ${FILE}
  OUTPUT_VARIABLE headers ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -lW ${FILE} failed: ${errors}")
endif()
# A program header line ends with its alignment: Type Offset VirtAddr PhysAddr
# FileSiz MemSiz Flg Align.
string(REGEX MATCHALL "\n *LOAD [^\n]*" loads "${headers}")
if(NOT loads)
  message(FATAL_ERROR "${FILE} has no LOAD segment:\n${headers}")
endif()
set(bad "")
foreach(line IN LISTS loads)
  if(NOT line MATCHES "(0x[0-9a-fA-F]+) *$")
    message(FATAL_ERROR "no alignment in: ${line}")
  endif()
  math(EXPR align "${CMAKE_MATCH_1}")
  if(align LESS MIN_ALIGN)
    string(APPEND bad "${line}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "LOAD segments of ${FILE} aligned below ${MIN_ALIGN}:${bad}")
endif()
list(LENGTH loads count)
message(STATUS "${count} LOAD segments of ${FILE}, each aligned to ${MIN_ALIGN} or more")
