# Runs a fuzz target for a bounded time on a fresh copy of its seed corpus.
# -D FUZZER=<executable> -D WORK=<folder> -D SEEDS="<folder>;<folder>" -D SECONDS=<n> -D MAX_LEN=<bytes>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
foreach(seeds IN LISTS SEEDS)
  file(GLOB files LIST_DIRECTORIES false ${seeds}/*)
  list(FILTER files EXCLUDE REGEX "/\\.[^/]*$")
  if(files)
    file(COPY ${files} DESTINATION ${WORK}/corpus)
  endif()
endforeach()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -max_len=${MAX_LEN} -timeout=10 -rss_limit_mb=4096
                        -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/corpus
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input that failed it is in ${WORK}")
endif()
