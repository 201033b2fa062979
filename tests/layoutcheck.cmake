# The layout's rule, checked: a file outside a window folder (ui/ of its
# feature) includes no QtWidgets header and no window's header, so the
# logic library never needs the widgets. src/main.cpp, which builds the
# program from its windows, is the one exception.
#
#   cmake -DSRC=<src> -DWIDGETS=<QtWidgets include dir> -DGUI=<QtGui include dir> -P layoutcheck.cmake
cmake_minimum_required(VERSION 3.16)
file(GLOB widget_headers RELATIVE ${WIDGETS} ${WIDGETS}/Q*)
# Headers the widgets module forwards from the GUI module (QAction) are not widgets.
file(GLOB gui_headers RELATIVE ${GUI} ${GUI}/Q*)
list(REMOVE_ITEM widget_headers ${gui_headers})
if(NOT widget_headers)
  message(FATAL_ERROR "no QtWidgets headers found in '${WIDGETS}'")
endif()

file(GLOB_RECURSE sources ${SRC}/*.h ${SRC}/*.cpp)
set(offending "")
foreach(file ${sources})
  file(RELATIVE_PATH path ${SRC} ${file})
  if(path MATCHES "(^|/)ui/" OR path STREQUAL "main.cpp")
    continue()
  endif()
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "<QtWidgets/" OR line MATCHES "\"[^\"]*/ui/")
      list(APPEND offending "${path}: ${line}")
    elseif(line MATCHES "<([A-Za-z0-9_]+)>")
      if(CMAKE_MATCH_1 IN_LIST widget_headers)
        list(APPEND offending "${path}: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
if(offending)
  list(JOIN offending "\n  " lines)
  message(FATAL_ERROR "Files outside a ui/ folder that include windows:\n  ${lines}\n"
                      "Move the file into its feature's ui/ folder, or keep the window out of it.")
endif()
list(LENGTH sources count)
message(STATUS "layout: ${count} files checked")
