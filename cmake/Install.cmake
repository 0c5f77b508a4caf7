# Install rules and the Debian package. The installed game finds its assets relative to its own
# binary (bin/ -> share/marrowgate/assets), so these paths must stay as they are.
set(MG_SHARE_DIR "share/marrowgate")
set(MG_APP_ID "jp.co.brindlecor.Marrowgate")

install(TARGETS marrowgate marrowgate-server RUNTIME DESTINATION bin)
install(DIRECTORY "${MG_ASSET_DIR}/" DESTINATION "${MG_SHARE_DIR}/assets"
        PATTERN ".stamp" EXCLUDE PATTERN "icons" EXCLUDE)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/server/content/" DESTINATION "${MG_SHARE_DIR}/server-content"
        PATTERN "*.py" EXCLUDE)

# Icons at the icon theme's sizes, made by the asset generator from the game's art.
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${MG_ASSET_DIR}/icons/${size}x${size}.png"
          DESTINATION "share/icons/hicolor/${size}x${size}/apps" RENAME "${MG_APP_ID}.png")
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/packaging/${MG_APP_ID}.desktop" DESTINATION share/applications)
configure_file("${PROJECT_SOURCE_DIR}/packaging/${MG_APP_ID}.metainfo.xml"
               "${CMAKE_BINARY_DIR}/packaging/${MG_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/${MG_APP_ID}.metainfo.xml" DESTINATION share/metainfo)

# The metainfo's screenshots, taken by play scripts of the built game.
set(MG_SHOT_DIR "${CMAKE_BINARY_DIR}/packaging/screenshots")
set(MG_SHOTS)
foreach(shot title room)
  set(script "${PROJECT_SOURCE_DIR}/packaging/screenshots/${shot}.play")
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
install(FILES ${MG_SHOTS} DESTINATION "${MG_SHARE_DIR}/screenshots")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "marrowgate")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Marrowgate developers <games@brindlecor.co.jp>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pixel-art escape-the-room game, with its game server")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "marrowgate")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
# Libraries from the binaries' own links; the fonts the game draws its texts with are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-ipafont-gothic | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
include(CPack)
