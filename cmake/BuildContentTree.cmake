# cmake -DSOURCE_DIR=<source folder> -DPRESET=<preset> -P BuildContentTree.cmake
# Builds the assets (fonts, resources and the content bake) of another preset's tree,
# configuring that tree first when it has never been configured.
if(NOT EXISTS ${SOURCE_DIR}/build/${PRESET}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset ${PRESET}
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build --preset ${PRESET} --target quodra_assets
  WORKING_DIRECTORY ${SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
