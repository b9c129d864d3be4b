# Checks what a device app takes of the peer jar:
#   every class is a Java 8 class file (major version 52), which every Android toolchain reads;
#   World3D.VERSION, the release version compiled into the peers, is the tree's VERSION.
# Run as: cmake -DJAVAP=<javap> -DPEER_JAR=... -DVERSION=... -DWORK_DIR=... -P CheckPeerJar.cmake

cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${PEER_JAR} WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${PEER_JAR}")
endif()
file(GLOB_RECURSE classes RELATIVE ${WORK_DIR} ${WORK_DIR}/*.class)
if(NOT classes)
  message(FATAL_ERROR "${PEER_JAR} holds no class")
endif()
set(wrong "")
foreach(class ${classes})
  # Bytes 4-5 are the minor version, 6-7 the major one, big-endian.
  file(READ ${WORK_DIR}/${class} header OFFSET 4 LIMIT 4 HEX)
  if(NOT header STREQUAL "00000034")
    list(APPEND wrong "${class} (${header})")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "not Java 8 class files (version 52.0): ${wrong}")
endif()

execute_process(COMMAND ${JAVAP} -constants -cp ${PEER_JAR} com.veltrano.lumenx.World3D
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javap cannot read World3D from ${PEER_JAR}")
endif()
if(NOT listing MATCHES "public static final java.lang.String VERSION = \"([^\"]*)\";")
  message(FATAL_ERROR "World3D has no constant VERSION:\n${listing}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "World3D.VERSION is '${CMAKE_MATCH_1}', the tree's VERSION '${VERSION}'")
endif()
list(LENGTH classes count)
message(STATUS "${count} classes of version 52; World3D.VERSION ${VERSION}")
