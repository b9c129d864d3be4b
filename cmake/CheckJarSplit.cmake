# Checks the split of the Java classes between the jars:
#   PEER_JAR  holds com.veltrano.lumenx classes only, none of the host-only packages and no
#             android.* class (a device app takes this jar beside the platform's own classes);
#   HOST_JAR  holds no class that PEER_JAR holds too.
# Run as: cmake -DJAR=<jar tool> -DPEER_JAR=... -DHOST_JAR=... -P CheckJarSplit.cmake

cmake_minimum_required(VERSION 3.25)

function(list_classes jar out)
  execute_process(COMMAND ${JAR} tf ${jar} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot list ${jar}")
  endif()
  string(REPLACE "\n" ";" entries "${listing}")
  list(FILTER entries INCLUDE REGEX "\\.class$")
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

list_classes(${PEER_JAR} peer)
list_classes(${HOST_JAR} host)
if(NOT peer)
  message(FATAL_ERROR "${PEER_JAR} holds no class")
endif()
if(NOT host)
  message(FATAL_ERROR "${HOST_JAR} holds no class")
endif()

set(misplaced ${peer})
list(FILTER misplaced EXCLUDE REGEX "^com/veltrano/lumenx/")
set(host_only ${peer})
list(FILTER host_only INCLUDE REGEX "^com/veltrano/lumenx/(host|examples)/")
list(APPEND misplaced ${host_only})
if(misplaced)
  message(FATAL_ERROR "host-only classes in ${PEER_JAR}: ${misplaced}")
endif()

foreach(class ${host})
  if(class IN_LIST peer)
    message(FATAL_ERROR "${class} is in both jars")
  endif()
endforeach()
list(LENGTH peer peerCount)
list(LENGTH host hostCount)
message(STATUS "${peerCount} classes in the peer jar, ${hostCount} in the host jar")
