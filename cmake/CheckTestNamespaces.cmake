cmake_minimum_required(VERSION 3.20)
# Every test file keeps its code, after its includes, in a namespace of its own,
# zx::test_<file name>: CI compiles several test files as one translation unit, where helpers
# of the same name in two files' anonymous namespaces would clash.
# Not checked: test support files (their names say Support, or a header of the same name
# declares what they define), the stand-in libraries, and the files listed below.
set(global_scope_files
  # replaces the global operator new, which must stay at global scope
  OutOfMemoryLoadTest.cpp)
file(GLOB_RECURSE files ${SOURCE_DIR}/tests/*.cpp)
set(missing "")
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  get_filename_component(stem ${file} NAME_WE)
  get_filename_component(dir ${file} DIRECTORY)
  if(NOT name MATCHES "Test(_[A-Za-z0-9_]+)?\\.cpp$" OR name MATCHES "Support" OR file MATCHES "/tests/standins/"
     OR EXISTS ${dir}/${stem}.h OR name IN_LIST global_scope_files)
    continue()
  endif()
  file(STRINGS ${file} opening REGEX "^namespace zx::test_${stem} {")
  if(NOT opening)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
    string(APPEND missing "\n  ${rel}: put its code after the includes in namespace zx::test_${stem} { ... }")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Test files without a namespace of their own:${missing}")
endif()
