# Writes the man page from the program's own --help, so the two never disagree.
# cmake -DPROGRAM=<tamboro> -DOUT=<tamboro.6> -DVERSION=<x.y> -P man_from_help.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()
string(REPLACE "\\" "\\\\" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(body "")
set(usage "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[Uu]sage: (.*)$")
    set(usage "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  +(\\\\-[^ ]+( [A-Z][A-Za-z]*)?) +(.*)$")
    string(APPEND body ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_3}\n")
  elseif(line MATCHES "^ *$")
    string(APPEND body ".PP\n")
  else()
    string(STRIP "${line}" t)
    if(t MATCHES "^[.']")
      set(t "\\&${t}")
    endif()
    string(APPEND body "${t}\n")
  endif()
endforeach()
string(TIMESTAMP today "%Y-%m-%d" UTC)
file(WRITE ${OUT} ".TH TAMBORO 6 \"${today}\" \"Tamboro ${VERSION}\" \"Games\"
.SH NAME
tamboro \\- one-finger rhythm shooting game
.SH SYNOPSIS
.B tamboro
[\\fIoptions\\fR]
.SH DESCRIPTION
Pick a song and a mode; while the music plays, tiles travel down a lane towards your gun.
Drag sideways (mouse, touch, arrow keys, A/D or a gamepad's stick) to aim: every tile that
reaches the hit line is judged by its distance from the cross\\-hair.
Escape goes back, F11 toggles full screen.
.SH OPTIONS
${body}.SH FILES
.TP
.I $XDG_DATA_HOME/tamboro
Saved state (default \\fI~/.local/share/tamboro\\fR); \\fB\\-\\-data\\-dir\\fR or \\fBTAMBORO_DATA_DIR\\fR moves it.
")
