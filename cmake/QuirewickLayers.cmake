# qw_headers(TARGET FOLDER [INTERFACE]): FOLDER's headers, included as "FOLDER/name.h",
# reach TARGET and whatever links it, and nothing else: each folder gets an include
# root of its own that holds only a link to it, so an include that points up a layer
# does not build.
function(qw_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  if(ARGV2 STREQUAL "INTERFACE")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
