# Runs the DPF fuzzer for a bounded time on a fresh copy of the seed corpus.
# -D FUZZER=<executable> -D WORK=<folder> -D SEEDS="<folder>;<folder>" -D SECONDS=<n>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
foreach(seeds IN LISTS SEEDS)
  file(GLOB files ${seeds}/*.dpf)
  file(COPY ${files} DESTINATION ${WORK}/corpus)
endforeach()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -max_len=16384 -timeout=10
                        -artifact_prefix=${WORK}/ ${WORK}/corpus
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the DPF fuzzer failed (${result}); the crashing input is in ${WORK}")
endif()
