# Compiles two probes with the include path that the core's own sources get:
# one includes a core header and must compile, the other includes a shell
# header and must fail because that header is not found.
# Usage: cmake -DCOMPILER=<c++> -DINCLUDES=<dirs;...> -DPROBES=<folder> -P check-core-includes.cmake
list(TRANSFORM INCLUDES PREPEND "-I")

function(compile probe result output)
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${INCLUDES} ${PROBES}/${probe}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

compile(core_header.cpp status output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a core header does not compile with the core's include path:\n${output}")
endif()

# Found, the header fails later (the core has no GTK or WebKit) or compiles.
compile(shell_header.cpp status output)
if(status EQUAL 0 OR NOT output MATCHES "shell/page_view\\.h: No such file|'shell/page_view\\.h' file not found")
  message(FATAL_ERROR "the core's include path reaches the shell's headers:\n${output}")
endif()
message(STATUS "core includes core headers only")
