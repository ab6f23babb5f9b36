# How the windows may know each other, checked over the sources in src/ui (SOURCE_DIR):
# only the shell itself and the start-up include the shell; a window is handed the session,
# the platform and the navigator instead. The screens do not include the main window: they
# signal, and the shell connects them to it. No window reaches a window class through its
# parent widget.
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/ui/*.h" "${SOURCE_DIR}/src/ui/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
  file(STRINGS "${source}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "#include \"ui/shell/shell.h\""
       AND NOT name MATCHES "^src/ui/shell/(shell|startup)\\.(h|cpp)$")
      list(APPEND faults "${name} includes the shell")
    endif()
    if(line MATCHES "#include \"ui/mainwindow/frmmdi.h\"" AND name MATCHES "^src/ui/screens/")
      list(APPEND faults "${name} includes the main window")
    endif()
    if(line MATCHES "_cast<(frm|CardCloseUp)[A-Za-z]* *\\*>\\([^)]*parentWidget\\(\\)")
      list(APPEND faults "${name} casts its parent widget to a window: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Windows that know too much of each other:\n  ${text}")
endif()
