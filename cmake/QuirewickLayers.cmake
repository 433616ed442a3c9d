# qw_headers(TARGET FOLDER [INTERFACE]): FOLDER's headers, included as "FOLDER/name.h",
# reach TARGET and whatever links it, and nothing else: each folder gets an include
# root of its own that holds only a link to it, so an include that points up a layer
# does not build.
function(qw_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  if(ARGV2 STREQUAL "INTERFACE")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# qw_header_file(TARGET FILE): one header, included as "FILE", for TARGET and whatever
# links it: a leaf header that every room of a folder may include without the rest.
function(qw_header_file target file)
  set(root ${CMAKE_BINARY_DIR}/include/file/${file})
  if(NOT EXISTS ${root}/${file})
    get_filename_component(parent ${root}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${file} ${root}/${file} SYMBOLIC)
  endif()
  target_include_directories(${target} INTERFACE ${root})
endfunction()
