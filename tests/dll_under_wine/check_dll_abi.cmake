# Checks the binary interface of the built DLL from its PE headers, as
# `objdump -p` prints them: an image for ARCH (x86: 32-bit PE32, x64: PE32+)
# that exports exactly CreateStats @1, FreeStats @2 and GetNextStatsItem @3 by
# name and imports from nothing but the system DLLs found on every Windows
# machine. Another DLL gives its own NAME@ORDINAL list, sorted by name, as
# EXPORTS and the system DLLs it may import as IMPORTS.
#
#   cmake -DDLL=path/installstats.dll -DARCH=x86|x64 -DOBJDUMP=i686-w64-mingw32-objdump
#         [-DEXPORTS=NAME@ORDINAL;...] [-DIMPORTS=NAME.dll;...] -P check_dll_abi.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED EXPORTS)
  set(EXPORTS "CreateStats@1;FreeStats@2;GetNextStatsItem@3")
endif()
if(NOT DEFINED IMPORTS)
  set(IMPORTS kernel32.dll advapi32.dll msvcrt.dll)
endif()
list(LENGTH EXPORTS export_count)
# objdump prints the counts in hexadecimal, padded with zeros.
math(EXPR export_count_hex "${export_count}" OUTPUT_FORMAT HEXADECIMAL)
string(REPLACE "0x" "0*" export_count_hex "${export_count_hex}")

if(ARCH STREQUAL "x86")
  set(format "pei-i386")
  set(magic "010b[ \t]+\\(PE32\\)")
  set(default_objdump i686-w64-mingw32-objdump)
elseif(ARCH STREQUAL "x64")
  set(format "pei-x86-64")
  set(magic "020b[ \t]+\\(PE32\\+\\)")
  set(default_objdump x86_64-w64-mingw32-objdump)
else()
  message(FATAL_ERROR "ARCH must be x86 or x64")
endif()
if(NOT DEFINED OBJDUMP OR OBJDUMP STREQUAL "")
  set(OBJDUMP ${default_objdump})
endif()
execute_process(COMMAND ${OBJDUMP} -p ${DLL}
  OUTPUT_VARIABLE headers ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed: ${errors}")
endif()

set(failures "")
macro(fail text)
  list(APPEND failures "${text}")
endmacro()
# require(PATTERN TEXT): fails with TEXT unless the headers match PATTERN.
function(require pattern text)
  if(NOT headers MATCHES "${pattern}")
    set(failures ${failures} "${text}" PARENT_SCOPE)
  endif()
endfunction()

require("file format ${format}\n" "not a ${format} image")
require("Magic[ \t]+${magic}" "not the optional header of ${ARCH}")

# Exports. The name table gives each name's index in the address table, whose
# entry i holds ordinal base + i.
if(headers MATCHES "Ordinal Base[ \t]+([0-9]+)")
  set(base ${CMAKE_MATCH_1})
else()
  fail("no export table")
  set(base 0)
endif()
require("Export Address Table[ \t]+${export_count_hex}\n"
  "the export address table does not hold exactly ${export_count} entries")
require("\\[Name Pointer/Ordinal\\] Table[ \t]+${export_count_hex}\n"
  "the export name table does not hold exactly ${export_count} names")
if(headers MATCHES "Forwarder RVA")
  fail("an export is forwarded to another DLL")
endif()

string(REGEX MATCHALL "\\[ *[0-9]+\\] \\+base\\[ *[0-9]+\\]" address_entries "${headers}")
list(LENGTH address_entries address_count)
if(NOT address_count EQUAL export_count)
  fail("${address_count} entries printed in the export address table, not ${export_count}")
endif()
foreach(entry IN LISTS address_entries)
  string(REGEX MATCH "\\[ *([0-9]+)\\] \\+base\\[ *([0-9]+)\\]" _ "${entry}")
  math(EXPR ordinal "${base} + ${CMAKE_MATCH_1}")
  if(NOT ordinal EQUAL CMAKE_MATCH_2)
    fail("export address entry ${CMAKE_MATCH_1} has ordinal ${CMAKE_MATCH_2}, not ${ordinal}")
  endif()
endforeach()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[ *[0-9]+\\] [^\n]*\n)*)" _ "${headers}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" named_exports "${CMAKE_MATCH_1}")
set(exports "")
foreach(entry IN LISTS named_exports)
  string(REGEX MATCH "\\[ *([0-9]+)\\] (.+)" _ "${entry}")
  math(EXPR ordinal "${base} + ${CMAKE_MATCH_1}")
  list(APPEND exports "${CMAKE_MATCH_2}@${ordinal}")
endforeach()
if(NOT exports STREQUAL EXPORTS)
  fail("exports are [${exports}], not [${EXPORTS}]")
endif()

# Delay-loaded imports would escape the import table read below.
require("Entry d 0+ 00000000 Delay Import Directory" "has a delay import directory")

# Imports, compared regardless of letter case as Windows resolves them.
string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${headers}")
set(imports "")
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "DLL Name: *" "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" name)
  list(APPEND imports "${name}")
endforeach()
foreach(name IN LISTS imports)
  if(NOT name IN_LIST IMPORTS)
    fail("imports ${name}")
  endif()
endforeach()
foreach(name kernel32.dll advapi32.dll)
  if(NOT name IN_LIST imports)
    fail("does not import ${name}, so the import table was not read")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message(STATUS "${DLL}: ${format}, exports [${exports}], imports [${imports}]")
