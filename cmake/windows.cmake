# Windows build (MinGW-w64): version resources, and the MinGW runtime DLLs beside the
# programs so that they start from the build folder (under Wine too) and in the package.

# Every program and test program in one folder, with the DLLs they load.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# kavi_recurso_versao(target "description" [icon.ico]): the four-part version of the build
# in the executable's version resource, which the program and Windows' file properties read.
function(kavi_recurso_versao alvo descricao)
  set(KAVI_RC_NOME ${alvo})
  set(KAVI_RC_DESCRICAO "${descricao}")
  set(KAVI_RC_ICONE "")
  if(ARGC GREATER 2)
    set(KAVI_RC_ICONE "IDI_ICON1 ICON \"${ARGV2}\"")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/versao.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_versao.rc @ONLY)
  target_sources(${alvo} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_versao.rc)
endfunction()

if(CMAKE_CROSSCOMPILING)
  set(KAVI_DLLS_MINGW "")
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _caminho OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_caminho}")
      # The thread library sits in the target's lib folder, outside the compiler's search.
      find_file(_caminho_${dll} ${dll} PATHS /usr/${KAVI_MINGW_PREFIX}/lib NO_DEFAULT_PATH)
      set(_caminho ${_caminho_${dll}})
    endif()
    if(NOT EXISTS "${_caminho}")
      message(FATAL_ERROR "MinGW runtime ${dll} not found")
    endif()
    file(COPY ${_caminho} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    list(APPEND KAVI_DLLS_MINGW ${_caminho})
  endforeach()
  set(KAVI_DLLS_MINGW ${KAVI_DLLS_MINGW} CACHE INTERNAL "MinGW runtime DLLs")
endif()

# The Qt for Windows the desktop program builds against (scripts/windows-qt): its DLLs
# and plugins beside the programs too, in the folders where Qt looks for them.
if(CMAKE_CROSSCOMPILING AND KAVI_BUILD_GUI AND KAVI_QT_WINDOWS)
  foreach(m Core Gui Widgets PrintSupport Test)
    file(COPY ${KAVI_QT_WINDOWS}/bin/Qt6${m}.dll DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endforeach()
  foreach(p platforms styles imageformats)
    if(EXISTS ${KAVI_QT_WINDOWS}/plugins/${p})
      file(COPY ${KAVI_QT_WINDOWS}/plugins/${p} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    endif()
  endforeach()
  # Qt's Brazilian Portuguese translation, where the program looks for it beside itself.
  set(KAVI_QT_TRADUCOES /usr/share/qt6/translations CACHE PATH "Qt's translations (qt6-translations-l10n)")
  if(EXISTS ${KAVI_QT_TRADUCOES}/qtbase_pt_BR.qm)
    file(COPY ${KAVI_QT_TRADUCOES}/qtbase_pt_BR.qm DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations)
  endif()
endif()
