# Building for the browser with Debian's Emscripten (the emscripten package): its own platform
# file does the work, with its library cache prebuilt and frozen, so nothing is downloaded or
# compiled on first use. Test programs run here under Node (CMAKE_CROSSCOMPILING_EMULATOR).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript tools load acorn and its plugins from Debian's module folder, which a node
# from elsewhere does not search: the link step, the only one that runs them, gets the folder
# through its launcher; configuring gets it here.
set(emscripten_node_modules /usr/share/nodejs)
set(ENV{NODE_PATH} ${emscripten_node_modules})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${emscripten_node_modules})
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${emscripten_node_modules})

find_program(UNICORN_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${UNICORN_NODE} CACHE FILEPATH "Runs the test programs" FORCE)
