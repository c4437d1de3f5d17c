# Installs the menu entry with the game's full installed path in Exec: not every launcher has
# <prefix>/games on its PATH (root's and systemd's default PATH do not). Run at install time,
# where CMAKE_INSTALL_PREFIX is the prefix installed to, under cpack as well (it installs with
# DESTDIR). Set by the caller: TB_DESKTOP_IN, TB_DESKTOP_OUT, TB_GAMESDIR, TB_APPS_DIR.
if(IS_ABSOLUTE "${TB_GAMESDIR}")
  set(exe "${TB_GAMESDIR}/tamboro")
else()
  set(exe "${CMAKE_INSTALL_PREFIX}/${TB_GAMESDIR}/tamboro")
endif()
# A path with spaces is quoted; the characters that would need escaping twice are refused.
if(exe MATCHES "[\"`$\\\\]")
  message(FATAL_ERROR "The menu entry cannot name ${exe}: choose a prefix without \" ` $ or \\")
endif()
if(exe MATCHES "[ \t]")
  set(exe "\"${exe}\"")
endif()
file(READ "${TB_DESKTOP_IN}" entry)
string(FIND "${entry}" "\nExec=tamboro\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TB_DESKTOP_IN} has no line Exec=tamboro to complete")
endif()
string(REPLACE "\nExec=tamboro\n" "\nExec=${exe}\n" entry "${entry}")
file(WRITE "${TB_DESKTOP_OUT}" "${entry}")
file(INSTALL "${TB_DESKTOP_OUT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${TB_APPS_DIR}")
