# Fails when a core source or header includes Qt.
file(GLOB_RECURSE core_files ${ROOT}/analysis/*.h ${ROOT}/analysis/*.cpp
     ${ROOT}/project/filekinds.h ${ROOT}/project/filekinds.cpp)
foreach(f ${core_files})
    file(STRINGS ${f} hits REGEX "#include *<Q")
    if(hits)
        message(FATAL_ERROR "${f} includes Qt: ${hits}")
    endif()
endforeach()
