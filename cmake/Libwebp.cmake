# libwebp: Debian's source package, which scripts/setup.sh unpacks into external/libwebp,
# compiled as static libraries (the decoder and the demuxer, none of its tools) and
# installed into the build folder. Our code links the imported targets webp-static and
# webpdemux-static. The Windows build compiles it for the target through its toolchain;
# the fuzz build for the host, with QUIREWICK_LIBWEBP_C_FLAGS (its sanitizers).
include(ExternalProject)

set(QUIREWICK_LIBWEBP_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../external/libwebp
    CACHE PATH "Unpacked libwebp source (scripts/setup.sh puts it there)")
if(NOT EXISTS ${QUIREWICK_LIBWEBP_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No libwebp source in ${QUIREWICK_LIBWEBP_SOURCE}: "
                      "run scripts/setup.sh first")
endif()

set(libwebp_prefix ${CMAKE_BINARY_DIR}/libwebp)
set(libwebp_lib ${libwebp_prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX})
set(libwebp_library ${libwebp_lib}webp${CMAKE_STATIC_LIBRARY_SUFFIX})
set(libwebpdemux_library ${libwebp_lib}webpdemux${CMAKE_STATIC_LIBRARY_SUFFIX})
set(libwebp_toolchain)
if(CMAKE_TOOLCHAIN_FILE)
  set(libwebp_toolchain -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
endif()
# The decoder never starts threads of its own (we ask for none): it needs no pthreads.
ExternalProject_Add(libwebp_build
  SOURCE_DIR ${QUIREWICK_LIBWEBP_SOURCE}
  BINARY_DIR ${CMAKE_BINARY_DIR}/libwebp-build
  INSTALL_DIR ${libwebp_prefix}
  CMAKE_ARGS ${libwebp_toolchain}
             -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
             "-DCMAKE_C_FLAGS=${QUIREWICK_LIBWEBP_C_FLAGS}"
             -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             -DCMAKE_INSTALL_LIBDIR=<INSTALL_DIR>/lib
             -DBUILD_SHARED_LIBS=OFF
             -DWEBP_USE_THREAD=OFF
             -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF
             -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF
             -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF
             -DWEBP_BUILD_EXTRAS=OFF
  BUILD_BYPRODUCTS ${libwebp_library} ${libwebpdemux_library}
  EXCLUDE_FROM_ALL ON)

# The include folder must exist before the first build fills it.
file(MAKE_DIRECTORY ${libwebp_prefix}/include)
add_library(webp-static STATIC IMPORTED GLOBAL)
set_target_properties(webp-static PROPERTIES
  IMPORTED_LOCATION ${libwebp_library}
  INTERFACE_INCLUDE_DIRECTORIES ${libwebp_prefix}/include)
add_dependencies(webp-static libwebp_build)
add_library(webpdemux-static STATIC IMPORTED GLOBAL)
set_target_properties(webpdemux-static PROPERTIES
  IMPORTED_LOCATION ${libwebpdemux_library}
  INTERFACE_LINK_LIBRARIES webp-static)
add_dependencies(webpdemux-static libwebp_build)
