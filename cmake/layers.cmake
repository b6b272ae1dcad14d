# Each library shows its users its own folder and nothing else of the tree. The folder
# is linked into an include root of the library's own in the build tree, under its path
# from the source root (build/include/lunedra_logic/app/logic -> app/logic), so an
# include names it as "app/logic/board.h" from anywhere, and only a target that links
# the library finds it. Which folder may include which is the rule in layers.txt, which
# the test layers.includes checks.
function(lunedra_show_folder target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
