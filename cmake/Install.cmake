# Install rules and the Debian packages. The installed game finds its assets relative to its own
# binary (games/ -> share/marrowgate/assets), so these paths must stay as they are.
#
# Three packages, as Debian splits games: "marrowgate" (the program, its desktop entry and icons),
# "marrowgate-data" (the assets, the same on every architecture) and "marrowgate-server" (the server,
# its download content, the web game's page when it was built, a systemd unit, a config file and a
# system user). Files outside the prefix (/etc, /lib/systemd) are only in the package: a plain
# `make install` leaves them out.
set(MG_SHARE_DIR "share/marrowgate")
set(MG_APP_ID "jp.co.brindlecor.Marrowgate")
set(MG_PACKAGING "${PROJECT_SOURCE_DIR}/packaging")
set(MG_PACKAGE_GAME marrowgate)
set(MG_PACKAGE_DATA marrowgate-data)
set(MG_PACKAGE_SERVER marrowgate-server)

install(TARGETS marrowgate RUNTIME DESTINATION games COMPONENT game)
install(TARGETS marrowgate-server RUNTIME DESTINATION games COMPONENT server)
install(DIRECTORY "${MG_ASSET_DIR}/" DESTINATION "${MG_SHARE_DIR}/assets" COMPONENT data
        PATTERN ".stamp" EXCLUDE PATTERN "icons" EXCLUDE)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/server/content/" DESTINATION "${MG_SHARE_DIR}/server-content"
        COMPONENT server PATTERN "*.py" EXCLUDE)
# The web game's page, when `make web` has built it by the time of the install.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/build/web/" DESTINATION "${MG_SHARE_DIR}/web" COMPONENT server
        OPTIONAL)

# Icons at the icon theme's sizes, made by the asset generator from the game's art.
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${MG_ASSET_DIR}/icons/${size}x${size}.png"
          DESTINATION "share/icons/hicolor/${size}x${size}/apps" RENAME "${MG_APP_ID}.png" COMPONENT game)
endforeach()
install(FILES "${MG_PACKAGING}/${MG_APP_ID}.desktop" DESTINATION share/applications COMPONENT game)
configure_file("${MG_PACKAGING}/${MG_APP_ID}.metainfo.xml"
               "${CMAKE_BINARY_DIR}/packaging/${MG_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${MG_APP_ID}.metainfo.xml" DESTINATION share/metainfo
        COMPONENT game)

# The metainfo's screenshots, taken by play scripts of the built game.
set(MG_SHOT_DIR "${CMAKE_BINARY_DIR}/packaging/screenshots")
set(MG_SHOTS)
foreach(shot title room)
  set(script "${MG_PACKAGING}/screenshots/${shot}.play")
  add_custom_command(
    OUTPUT "${MG_SHOT_DIR}/${shot}.png"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MG_SHOT_DIR}"
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
            $<TARGET_FILE:marrowgate> --headless --script "${script}"
    WORKING_DIRECTORY "${MG_SHOT_DIR}"
    DEPENDS marrowgate assets "${script}"
    COMMENT "Screenshot ${shot}.png for the store page")
  list(APPEND MG_SHOTS "${MG_SHOT_DIR}/${shot}.png")
endforeach()
add_custom_target(store_screenshots ALL DEPENDS ${MG_SHOTS})
install(FILES ${MG_SHOTS} DESTINATION "${MG_SHARE_DIR}/screenshots" COMPONENT data)

# Manual pages and the changelog, compressed as Debian wants them (gzip -n: the same bytes each build).
set(MG_DOC_DIR "${CMAKE_BINARY_DIR}/packaging/doc")
set(MG_DOCS)
function(mg_gzip_doc source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND gzip -9nc "${source}" > "${output}"
    DEPENDS "${source}" VERBATIM)
  set(MG_DOCS ${MG_DOCS} "${output}" PARENT_SCOPE)
endfunction()
foreach(page marrowgate marrowgate-server)
  set(VERSION "${PROJECT_VERSION}")
  configure_file("${MG_PACKAGING}/man/${page}.6" "${MG_DOC_DIR}/${page}.6" @ONLY)
  mg_gzip_doc("${MG_DOC_DIR}/${page}.6" "${MG_DOC_DIR}/${page}.6.gz")
endforeach()
mg_gzip_doc("${MG_PACKAGING}/changelog" "${MG_DOC_DIR}/changelog.gz")
add_custom_target(package_docs ALL DEPENDS ${MG_DOCS})
install(FILES "${MG_DOC_DIR}/marrowgate.6.gz" DESTINATION share/man/man6 COMPONENT game)
install(FILES "${MG_DOC_DIR}/marrowgate-server.6.gz" DESTINATION share/man/man6 COMPONENT server)
foreach(component game data server)
  string(TOUPPER "${component}" upper)
  install(FILES "${MG_PACKAGING}/copyright" "${MG_DOC_DIR}/changelog.gz"
          DESTINATION "share/doc/${MG_PACKAGE_${upper}}" COMPONENT ${component})
endforeach()

# The service: only in the package.
install(FILES "${MG_PACKAGING}/server/marrowgate-server.service" DESTINATION /lib/systemd/system
        COMPONENT server EXCLUDE_FROM_ALL)
install(FILES "${MG_PACKAGING}/server/server.conf" DESTINATION /etc/marrowgate COMPONENT server
        EXCLUDE_FROM_ALL)

# lintian's notes that are false alarms for these files, each with its reason in the file. The
# server's gain the page's part only when the page goes into the package: an override that
# matches nothing is itself a note.
install(FILES "${MG_PACKAGING}/data/lintian-overrides" DESTINATION share/lintian/overrides
        RENAME "${MG_PACKAGE_DATA}" COMPONENT data EXCLUDE_FROM_ALL)
install(CODE "
  set(overrides_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/lintian/overrides\")
  file(READ \"${MG_PACKAGING}/server/lintian-overrides\" overrides)
  if(IS_DIRECTORY \"${PROJECT_SOURCE_DIR}/build/web\")
    file(READ \"${MG_PACKAGING}/server/lintian-overrides-web\" web_overrides)
    string(APPEND overrides \"\${web_overrides}\")
  endif()
  file(MAKE_DIRECTORY \"\${overrides_dir}\")
  file(WRITE \"\${overrides_dir}/${MG_PACKAGE_SERVER}\" \"\${overrides}\")
" COMPONENT server EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data server)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME "marrowgate")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Marrowgate developers <games@brindlecor.co.jp>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "marrowgate")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SOURCE "marrowgate")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://marrowgate.brindlecor.co.jp/")
# Libraries from each package's own binaries; the rest is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME "${MG_PACKAGE_GAME}")
# libcurl is opened at run time (downloads), so no linked library names it: 7.85 for the protocol lists.
# SDL_mixer (sound, after the first frame), SDL_image (screenshots) and OpenSSL (the first TLS
# connection) are opened at run time too.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "${MG_PACKAGE_DATA} (= ${PROJECT_VERSION}), libcurl4 (>= 7.85.0), libsdl2-mixer-2.0-0 (>= 2.6.0), libsdl2-image-2.0-0 (>= 2.6.0), libssl3 (>= 3.0.0), fonts-liberation2, fonts-ipafont-gothic | fonts-noto-cjk")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "xdg-utils")
set(CPACK_DEBIAN_GAME_DESCRIPTION "pixel-art escape-the-room puzzle game
Marrowgate is a chain of 25 puzzle rooms drawn in pixel art. In each room a
tiny figure stands in a closed room: touch, drag, pinch, shake or tilt things
until the room's one mechanism opens the door. Rooms unlock in order; once the
game is cleared, a time attack plays all of them against the clock, with
online rankings on a game server.
.
The phone's gestures are played with the mouse and the keys, or with a game
controller. The game speaks English and Japanese.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME "${MG_PACKAGE_DATA}")
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE "all")
set(CPACK_DEBIAN_DATA_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_DATA_DESCRIPTION "pixel-art escape-the-room puzzle game - data
Marrowgate is a chain of 25 puzzle rooms drawn in pixel art.
.
This package holds the game's pictures, bitmap fonts, sounds, music and texts,
the same on every architecture.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME "${MG_PACKAGE_SERVER}")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${MG_PACKAGING}/server/conffiles;${MG_PACKAGING}/server/postinst;${MG_PACKAGING}/server/prerm;${MG_PACKAGING}/server/postrm")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "game server of the Marrowgate puzzle game
The server keeps the players' accounts, avatars, times and coins for
Marrowgate's online rankings, and serves the game's downloads and its web
page, with a WebSocket for the page and a health check for load balancers. It
stores its data in SQLite, or in PostgreSQL for several servers at once.
.
It runs as a systemd service under its own user, with its options in
/etc/marrowgate/server.conf and its database in /var/lib/marrowgate; out of
the box it listens on the loopback only. Backups of the live database and
moderation commands come with it.")
include(CPack)
