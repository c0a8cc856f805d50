# The application's id and its releases live in one place, its AppStream
# metainfo: data/<id>.metainfo.xml, newest <release> first. A release is one
# new <release> line there; the project version, the program's compiled-in
# version and id, the package, its changelog and its manual page follow it.
# Sets MARZELIS_APP_ID, MARZELIS_VERSION, MARZELIS_RELEASE_DATE (YYYY-MM-DD)
# and MARZELIS_RELEASES (version;date pairs, newest first).
file(GLOB marzelis_metainfo RELATIVE ${CMAKE_CURRENT_LIST_DIR}/../data
     ${CMAKE_CURRENT_LIST_DIR}/../data/*.metainfo.xml)
list(LENGTH marzelis_metainfo count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one metainfo file in data/, found: ${marzelis_metainfo}")
endif()
set(MARZELIS_METAINFO ${CMAKE_CURRENT_LIST_DIR}/../data/${marzelis_metainfo})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MARZELIS_METAINFO})
file(READ ${MARZELIS_METAINFO} metainfo)

string(REGEX MATCH "<id>([^<]+)</id>" _ "${metainfo}")
set(MARZELIS_APP_ID ${CMAKE_MATCH_1})
if(NOT marzelis_metainfo STREQUAL "${MARZELIS_APP_ID}.metainfo.xml")
  message(FATAL_ERROR "data/${marzelis_metainfo} holds the id ${MARZELIS_APP_ID}")
endif()

string(REGEX MATCHALL "<release version=\"[^\"]+\" date=\"[^\"]+\"" releases "${metainfo}")
set(MARZELIS_RELEASES)
foreach(release IN LISTS releases)
  string(REGEX MATCH "version=\"([^\"]+)\" date=\"([^\"]+)\"" _ "${release}")
  list(APPEND MARZELIS_RELEASES ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
if(NOT MARZELIS_RELEASES)
  message(FATAL_ERROR "${MARZELIS_METAINFO} lists no <release version=... date=...>")
endif()
list(GET MARZELIS_RELEASES 0 MARZELIS_VERSION)
list(GET MARZELIS_RELEASES 1 MARZELIS_RELEASE_DATE)
