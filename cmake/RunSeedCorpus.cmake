# Writes the POD fuzzer's seed corpus into a fresh OUT/seeds; fails when the writer reports a
# seed the reader refuses (or any other failure).
#   cmake -DCORPUS=pod_make_corpus -DOUT=dir -P RunSeedCorpus.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/seeds)
execute_process(COMMAND ${CORPUS} ${OUT}/seeds ${OUT}/pod.dict RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the seed corpus writer failed (${status})")
endif()
