# Refuses every include outside what a folder's CMake statement allows.
#   cmake -DSOURCE_DIR=<tree> -DRULES=<file> -P CheckIncludes.cmake
# Each line of RULES is "folder=allowed,allowed,...": other project folders by name, "os" for
# the operating system's headers and "qt" for Qt's. A folder may always include itself. The
# line "@windows=folder,..." names the libraries of windows (the widgets, ui/, the forms) and
# "@models=folder,..." the model folders: a model never includes a window library, whatever its
# own line says.
#
# The project's folders are those the rules name, so a library added to CMake is checked from
# its first statement on. A file belongs to the deepest folder with a rule (session/forms/X.cpp
# to session/forms, not to session), and so does an include ("session/forms/MainUnit.h" needs
# session/forms). A folder of the tree that holds sources but has no rule is refused too.
cmake_minimum_required(VERSION 3.22)
set(os_headers unistd.h fcntl.h dirent.h dlfcn.h pthread.h signal.h poll.h termios.h netdb.h spawn.h
    sched.h pwd.h grp.h syslog.h mqueue.h semaphore.h ifaddrs.h)
set(os_prefixes sys/ netinet/ arpa/ net/ linux/ alsa/)

include(${CMAKE_CURRENT_LIST_DIR}/ReadIncludeRules.cmake)

# The deepest folder with a rule that holds the path; empty when none does.
function(owning_folder path out)
  set(best "")
  string(LENGTH "" best_len)
  foreach(f ${folders})
    string(LENGTH "${f}" len)
    string(FIND "${path}" "${f}/" at)
    if(at EQUAL 0 AND len GREATER best_len)
      set(best "${f}")
      set(best_len ${len})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(faults 0)

# Every folder of the tree with sources has a rule of its own: a new subsystem folder, or a
# forms folder, is never left out unchecked.
# Build trees and hidden folders are not the project's sources.
file(GLOB tops RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(tree_sources)
foreach(top ${tops})
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${top}" OR top MATCHES "^(build|\\.)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${top}/*.h" "${SOURCE_DIR}/${top}/*.cpp")
  list(APPEND tree_sources ${found})
endforeach()
set(source_folders)
foreach(f ${tree_sources})
  string(REGEX MATCH "^[^/]+" top "${f}")
  list(APPEND source_folders ${top})
  if(f MATCHES "^([^/]+/forms)/")
    list(APPEND source_folders ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES source_folders)
foreach(f ${source_folders})
  if(NOT f IN_LIST folders)
    message("${f}/: holds sources but no library states what it may include")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

foreach(rel ${tree_sources})
  owning_folder("${rel}" folder)
  if(NOT folder)
    continue()
  endif()
  string(REPLACE "/" "_" key "${folder}")
  set(allowed ${allowed_${key}})
  set(is_model FALSE)
  if(folder IN_LIST models)
    set(is_model TRUE)
  endif()
  file(STRINGS "${SOURCE_DIR}/${rel}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
    set(inc "${CMAKE_MATCH_1}")
    set(needs "")
    if(line MATCHES "\"")
      owning_folder("${inc}" needs)
    elseif(inc MATCHES "^Q")
      set(needs qt)
    elseif(inc IN_LIST os_headers)
      set(needs os)
    else()
      foreach(p ${os_prefixes})
        string(FIND "${inc}" "${p}" at)
        if(at EQUAL 0)
          set(needs os)
        endif()
      endforeach()
    endif()
    if(NOT needs)
      continue()
    endif()
    # The test support of every test folder serves all of them.
    if(needs MATCHES "^tests/" AND "tests" IN_LIST allowed)
      set(needs tests)
    endif()
    if(is_model AND needs IN_LIST windows)
      message("${rel}: includes ${inc}, but ${folder} is a model and never includes windows (${needs})")
      math(EXPR faults "${faults} + 1")
    elseif(NOT needs IN_LIST allowed)
      message("${rel}: includes ${inc}, but ${folder} may not include ${needs}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) outside the stated libraries")
endif()
message("Every include is within its folder's stated libraries")
