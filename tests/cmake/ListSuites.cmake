# Run after a test program is linked: asks it for its tests and writes one CTest test per suite,
# "<prefix><suite>", running that suite's tests in one start of the program.
#   cmake -D program=... -D prefix=... -D variable=... -D output=... -P ListSuites.cmake
# A loaded machine can take tens of seconds to map a sanitizer build's libraries: the bound is generous.
execute_process(COMMAND "${program}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 300)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${program} could not list its tests (${status}):\n${errors}")
endif()
set(content "")
set(names "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends in a dot, before any "# TypeParam" remark.
  if(line MATCHES "^([A-Za-z_][^ .]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content "add_test([==[${prefix}${suite}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n")
    list(APPEND names "${prefix}${suite}")
  endif()
endforeach()
if(names STREQUAL "")
  message(FATAL_ERROR "${program} listed no tests")
endif()
string(APPEND content "set(${variable} [==[${names}]==])\n")
file(WRITE "${output}" "${content}")
