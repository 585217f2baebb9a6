# `cpack -G DEB` in the build folder packs what `cmake --install` lays out, under /usr. The
# package's dependencies are worked out from the program's shared libraries by dpkg-shlibdeps,
# and its description is the README's first paragraph, so the two never drift apart.

file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
# An edit of the README configures again, so the next package carries it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
# The title, a blank line, then the paragraph's lines up to the next blank line.
if(NOT readme MATCHES "^#[^\n]*\n\n(([^\n]+\n)+)\n")
  message(FATAL_ERROR "README.md must start with a title and a paragraph that describes the "
                      "program: the Debian package takes its description from them")
endif()
string(REGEX REPLACE "[ \n]+" " " paragraph "${CMAKE_MATCH_1}")
string(STRIP "${paragraph}" paragraph)

# The synopsis is the first sentence's predicate ("desktop hex editor for Linux"): Debian's
# synopses do not repeat the package's name nor end in a full stop.
string(FIND "${paragraph} " ". " sentenceEnd)
string(SUBSTRING "${paragraph}" 0 ${sentenceEnd} synopsis)
if(synopsis MATCHES " is an? (.+)$")
  set(synopsis "${CMAKE_MATCH_1}")
endif()

# The long description wrapped at 79 columns; a word longer than a line stays whole.
set(rest "${paragraph}")
set(description "")
string(LENGTH "${rest}" length)
while(length GREATER 79)
  string(SUBSTRING "${rest}" 0 80 head)
  string(FIND "${head}" " " cut REVERSE)
  if(cut LESS 1)
    string(FIND "${rest}" " " cut)
    if(cut LESS 1)
      break()
    endif()
  endif()
  string(SUBSTRING "${rest}" 0 ${cut} line)
  math(EXPR next "${cut} + 1")
  string(SUBSTRING "${rest}" ${next} -1 rest)
  string(APPEND description "${line}\n")
  string(LENGTH "${rest}" length)
endwhile()
string(APPEND description "${rest}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ohex)
set(CPACK_PACKAGE_VENDOR "Oxbow Hex")
set(CPACK_PACKAGE_CONTACT "Oxbow Hex developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${synopsis}")
set(CPACK_PACKAGE_DESCRIPTION "${description}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
