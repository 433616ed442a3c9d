# libjpeg-turbo for the Windows build: Debian's source package, which scripts/setup.sh
# unpacks into external/libjpeg-turbo, compiled for the target as a static library and
# installed into the build folder. Our code links the imported target jpeg-static.
include(ExternalProject)

set(QUIREWICK_LIBJPEG_TURBO_SOURCE ${CMAKE_SOURCE_DIR}/external/libjpeg-turbo
    CACHE PATH "Unpacked libjpeg-turbo source (scripts/setup.sh puts it there)")
if(NOT EXISTS ${QUIREWICK_LIBJPEG_TURBO_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No libjpeg-turbo source in ${QUIREWICK_LIBJPEG_TURBO_SOURCE}: "
                      "run scripts/setup.sh first")
endif()

# Without NASM the library still builds, on its plain C code (several times slower).
find_program(QUIREWICK_NASM nasm)
if(QUIREWICK_NASM)
  set(simd -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=${QUIREWICK_NASM})
else()
  message(WARNING "nasm not found: libjpeg-turbo is built without its SIMD code")
  set(simd -DWITH_SIMD=OFF)
endif()

# Its build string defaults to the day of the build, which the library keeps in its
# version text: the source's Debian version instead, so builds on other days agree.
file(STRINGS ${QUIREWICK_LIBJPEG_TURBO_SOURCE}/debian/changelog libjpeg_turbo_changelog
     LIMIT_COUNT 1 REGEX "^libjpeg-turbo \\(")
string(REGEX REPLACE "^libjpeg-turbo \\(([^)]*)\\).*" "\\1" libjpeg_turbo_build_string
       "${libjpeg_turbo_changelog}")

set(libjpeg_turbo_prefix ${CMAKE_BINARY_DIR}/libjpeg-turbo)
set(libjpeg_turbo_library ${libjpeg_turbo_prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}jpeg${CMAKE_STATIC_LIBRARY_SUFFIX})
# Its Windows default prefix (c:/libjpeg-turbo-gcc64) fails its own configure step.
ExternalProject_Add(libjpeg_turbo_build
  SOURCE_DIR ${QUIREWICK_LIBJPEG_TURBO_SOURCE}
  BINARY_DIR ${CMAKE_BINARY_DIR}/libjpeg-turbo-build
  INSTALL_DIR ${libjpeg_turbo_prefix}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
             -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             -DCMAKE_INSTALL_LIBDIR=<INSTALL_DIR>/lib
             -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
             -DWITH_TURBOJPEG=OFF
             -DBUILD=${libjpeg_turbo_build_string}
             ${simd}
  BUILD_BYPRODUCTS ${libjpeg_turbo_library}
  EXCLUDE_FROM_ALL ON)

# The include folder must exist before the first build fills it.
file(MAKE_DIRECTORY ${libjpeg_turbo_prefix}/include)
add_library(jpeg-static STATIC IMPORTED GLOBAL)
set_target_properties(jpeg-static PROPERTIES
  IMPORTED_LOCATION ${libjpeg_turbo_library}
  INTERFACE_INCLUDE_DIRECTORIES ${libjpeg_turbo_prefix}/include)
add_dependencies(jpeg-static libjpeg_turbo_build)
