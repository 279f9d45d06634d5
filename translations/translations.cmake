# The window's translations: translations/pca_demo_<language>.ts, kept up to
# date with the sources by scripts/update-translations (make translations, or
# the CMake target update_translations), compiled by lrelease at build time
# and built into the program under :/i18n, where app/translation.cpp loads
# them; the build tree and an installation find them alike.
#
# A new language: its code in this list, then scripts/update-translations
# makes its .ts (README, "Adding a language").
set(pca_demo_languages de)

find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(pca_demo_ts_files)
foreach(language ${pca_demo_languages})
  list(APPEND pca_demo_ts_files ${PROJECT_SOURCE_DIR}/translations/pca_demo_${language}.ts)
endforeach()
qt_add_lrelease(pca_app TS_FILES ${pca_demo_ts_files} QM_FILES_OUTPUT_VARIABLE pca_demo_qm_files)
qt_add_resources(pca_app program_translations
  PREFIX /i18n
  BASE ${CMAKE_CURRENT_BINARY_DIR}
  FILES ${pca_demo_qm_files})

# lupdate over the sources, as scripts/update-translations runs it.
add_custom_target(update_translations
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/update-translations
          --lupdate $<TARGET_FILE:Qt6::lupdate> ${pca_demo_languages}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  VERBATIM)

# The committed translations are what lupdate makes of the sources, with
# every entry translated (scripts/update-translations --check).
add_test(NAME translations_up_to_date
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/update-translations --check
          --lupdate $<TARGET_FILE:Qt6::lupdate>)
