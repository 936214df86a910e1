# Runs the fuzzer NAME for RUNS inputs (and at most 60 seconds) from the seed folders in
# SEEDS (separated by '|'); new inputs and crash files go to WORK, which starts empty.
string(REPLACE "|" ";" seeds "${SEEDS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -max_total_time=60 -timeout=10 -max_len=4096
          -artifact_prefix=${WORK}/artifacts/ -print_final_stats=1
          ${WORK}/corpus ${seeds}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the ${NAME} fuzzer failed (${result}); the input is in ${WORK}/artifacts")
endif()
