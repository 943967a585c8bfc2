# Run by `cmake --install`: writes the desktop entry with its Exec naming the installed program
# by its absolute path under this install's prefix, since a fresh ~/.local/bin is not on the
# session's PATH until the next login and a prefix like /opt/corvane never is. Under DESTDIR the
# entry goes into the staged tree and still names the final path.
# Given: entry_template, entry_staged, app_id, app_name, app_summary, bindir, datadir.

# A folder as install(... DESTINATION) takes it: relative to the prefix unless absolute, and a
# relative prefix relative to the folder `cmake --install` runs in, which is the current source
# folder of its script.
function(under_prefix folder out)
  if(IS_ABSOLUTE "${folder}")
    set(path "${folder}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

under_prefix("${bindir}" bin)
under_prefix("${datadir}" share)
set(exec "${bin}/corvane")

# How a launcher reads Exec: an argument with a reserved character is quoted, with " ` $ and
# \ escaped inside; % is doubled; then the key's value escapes apply, which double every
# backslash.
set(reserved " \t\n\"'\\><~|&;$*?#()`")
string(LENGTH "${reserved}" count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(SUBSTRING "${reserved}" ${i} 1 char)
  string(FIND "${exec}" "${char}" at)
  if(at GREATER -1)
    string(REPLACE "\\" "\\\\" exec "${exec}")
    foreach(char "\"" "`" "$")
      string(REPLACE "${char}" "\\${char}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
    break()
  endif()
endforeach()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\n" "\\n" exec "${exec}")
string(REPLACE "\t" "\\t" exec "${exec}")
string(REPLACE "\r" "\\r" exec "${exec}")

file(READ "${entry_template}" template)
file(CONFIGURE OUTPUT "${entry_staged}" CONTENT "${template}" @ONLY)
file(INSTALL DESTINATION "${share}/applications" TYPE FILE FILES "${entry_staged}")
