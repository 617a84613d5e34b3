# Generates the client module of `contract` as `header` in the build folder before `target` compiles,
# and again whenever the contract or the generator changes. Generated modules are never committed.
# The generator itself is the target parley-generate (this folder's CMakeLists.txt); a function,
# unlike a target, must be known before its first use, so the source tree includes this file early.
function(wharfside_parley_contract_module target contract header)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:parley-generate> ${contract} ${header}
    DEPENDS parley-generate ${contract}
    COMMENT "Generating the Parley client module of ${contract}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header})
  get_filename_component(folder ${header} DIRECTORY)
  target_include_directories(${target} PRIVATE ${folder})
endfunction()
