# Run after a test program is linked: asks it for its tests and writes CTest tests that each run a few
# neighbouring suites in one start of the program, named "<prefix><suite>+<suite>+...". A start of a
# sanitizer build maps some sixty libraries and costs most of a second of processor time, more than
# most suites' own tests: one start per suite spent half of a two-processor machine's test run on starts.
#   cmake -D program=... -D prefix=... -D variable=... -D output=... [-D lsan_options=...] -P ListSuites.cmake
# A loaded machine can take tens of seconds to map a sanitizer build's libraries: the bound is generous.
# The listing starts the program as its tests do, with their leak suppressions (a system library's
# leaks are reported, by the font library under a long TMPDIR).
set(listing_environment "")
if(lsan_options)
  set(listing_environment "LSAN_OPTIONS=${lsan_options}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${listing_environment} "${program}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 300)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${program} could not list its tests (${status}):\n${errors}")
endif()
# A group closes at this many suites or cases, so that a parallel run still has tests to spread.
set(most_suites 6)
set(most_cases 40)
set(content "")
set(names "")
set(group_suites "")
set(group_cases 0)
macro(close_group)
  if(group_suites)
    list(JOIN group_suites "+" name)
    list(TRANSFORM group_suites APPEND ".*" OUTPUT_VARIABLE patterns)
    list(JOIN patterns ":" filter)
    string(APPEND content "add_test([==[${prefix}${name}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==])\n")
    list(APPEND names "${prefix}${name}")
    set(group_suites "")
    set(group_cases 0)
  endif()
endmacro()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends in a dot, before any "# TypeParam" remark;
  # its cases follow, indented.
  if(line MATCHES "^([A-Za-z_][^ .]*)\\.( .*)?$")
    list(LENGTH group_suites count)
    if(count GREATER_EQUAL most_suites OR group_cases GREATER_EQUAL most_cases)
      close_group()
    endif()
    list(APPEND group_suites "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  [A-Za-z_]")
    math(EXPR group_cases "${group_cases} + 1")
  endif()
endforeach()
close_group()
if(names STREQUAL "")
  message(FATAL_ERROR "${program} listed no tests")
endif()
string(APPEND content "set(${variable} [==[${names}]==])\n")
file(WRITE "${output}" "${content}")
