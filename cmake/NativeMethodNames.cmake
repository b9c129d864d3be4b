# Collects the mangled names of every native method from the JNI headers javac -h wrote into
# HEADERS, one C string literal a line, sorted, into OUT (included by the exported-methods test).
#   cmake -DHEADERS=dir -DOUT=file -P NativeMethodNames.cmake
file(GLOB headers ${HEADERS}/*.h)
set(names "")
foreach(header ${headers})
  file(STRINGS ${header} lines REGEX "JNICALL Java_")
  foreach(line ${lines})
    string(REGEX MATCH "Java_[A-Za-z0-9_]+" name "${line}")
    list(APPEND names "${name}")
  endforeach()
endforeach()
list(SORT names)
set(text "// Written at build time from the native declarations in java/; do not edit.\n")
foreach(name ${names})
  string(APPEND text "\"${name}\",\n")
endforeach()
# Rewritten only when it changes, so that the test is not rebuilt for nothing.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUT} "${text}")
endif()
