# Writes DEF, the .def file MSVC's lib tool makes an import library from:
# the linker's list of the DLL's exports (EXPORTS), headed by the name of the
# DLL (DLL_NAME) that programs linked with that import library load.
file(READ ${EXPORTS} exports)
file(WRITE ${DEF} "LIBRARY ${DLL_NAME}\n${exports}")
