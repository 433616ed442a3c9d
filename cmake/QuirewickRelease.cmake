# What the release carries beside the exe, made at build time from the sources: the
# guide, the licence and the third-party notices (scripts/release.py texts). The exe
# carries the licence and the notices too, for its バージョン情報 dialog.
set(QUIREWICK_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-x86-64-dev/copyright
    CACHE FILEPATH "Debian's copyright file of the mingw-w64 runtime the exe links")
set(jpeg ${QUIREWICK_LIBJPEG_TURBO_SOURCE})
set(webp ${QUIREWICK_LIBWEBP_SOURCE})
find_file(QUIREWICK_ZLIB_HEADER zlib.h PATHS ${ZLIB_INCLUDE_DIRS} NO_DEFAULT_PATH REQUIRED)
set(licence_sources
    ${jpeg}/LICENSE.md ${jpeg}/README.ijg ${jpeg}/simd/nasm/jsimdext.inc ${jpeg}/debian/changelog
    ${webp}/COPYING ${webp}/PATENTS ${webp}/debian/changelog
    ${QUIREWICK_ZLIB_HEADER} ${QUIREWICK_MINGW_COPYRIGHT})
foreach(file ${licence_sources})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "No ${file}, whose licence text the release carries: run scripts/setup.sh first")
  endif()
endforeach()

set(texts ${CMAKE_BINARY_DIR}/generated/texts)
set(QUIREWICK_RELEASE_TEXTS ${texts}/使い方.txt ${texts}/LICENSE.txt ${texts}/THIRD-PARTY-NOTICES.txt)
add_custom_command(OUTPUT ${QUIREWICK_RELEASE_TEXTS}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/release.py texts ${texts} ${PROJECT_VERSION}
          ${CMAKE_SOURCE_DIR}/docs/使い方.txt ${CMAKE_SOURCE_DIR}/LICENSE ${jpeg} ${webp}
          ${QUIREWICK_ZLIB_HEADER} ${QUIREWICK_MINGW_COPYRIGHT}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/release.py ${CMAKE_SOURCE_DIR}/docs/使い方.txt
          ${CMAKE_SOURCE_DIR}/LICENSE ${licence_sources}
  COMMENT "The release's guide, licence and notices"
  VERBATIM)
add_custom_target(qw_texts DEPENDS ${QUIREWICK_RELEASE_TEXTS})
# Whatever compiles the resource script links qw_resources, and so waits for the texts.
add_dependencies(qw_resources qw_texts)

# The same sources give the same exe: no time stamp in its header, and no symbol table,
# which names the folders it was built in.
target_link_options(Quirewick PRIVATE -s -Wl,--no-insert-timestamp)
