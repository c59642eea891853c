# The check that every header stands alone. The batched build compiles each header behind the
# sources before it in its batch, so a header that lacks an include of its own still builds
# there and breaks the next file that includes it first. One tiny source per header includes
# just that header (twice, so a missing guard shows too); compiling them is the check. They
# are only parsed (the compiler reading Qt's headers is nearly all of the cost): no code, no
# sanitizers, no precompiled headers (they would supply what a header forgets), no batches.
function(kelvara_header_check target)
  set(sources "")
  foreach(folder ${ARGN})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}/${header}.cpp)
      # Written only when its text changes, so a configure run rebuilds nothing.
      file(CONFIGURE OUTPUT ${source}
           CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(${target} OBJECT ${sources})
  set_target_properties(${target} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra"
    UNITY_BUILD OFF
    AUTOMOC OFF
    DISABLE_PRECOMPILE_HEADERS ON
    CXX_COMPILER_LAUNCHER "sh;${CMAKE_SOURCE_DIR}/cmake/SyntaxOnly.sh")
  # Every folder's include paths and defines come with the top library.
  target_link_libraries(${target} PRIVATE kelvara_ui)
endfunction()
