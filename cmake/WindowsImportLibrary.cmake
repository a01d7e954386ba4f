# Makes the import libraries of TamoMakeMenu.dll from the module definition
# and the exports' own symbols: libTamoMakeMenu.dll.a for MinGW, with GNU
# dlltool, and TamoMakeMenu.lib for Visual C++, with llvm-dlltool, which
# writes the short import members of Visual C++'s own libraries (GNU's
# members, made by an assembler, carry no safe exception handler table, so
# a 32-bit program linked with /SAFESEH refuses them). On 32-bit x86 a
# __stdcall function's symbol carries its argument size (_TamoMakeMenu_Open@0)
# while the DLL exports the plain name; a host compiled with the header asks
# for the decorated symbol, which the linker's own import library of the
# plain names lacks. -k keeps the decorated symbol for the host and imports
# the plain name from the DLL.
#
#   cmake -DNM=... -DDLLTOOL=... -DLLVM_DLLTOOL=... -DMACHINE=i386|i386:x86-64
#         -DOBJECTS=a.obj;b.obj -DDEF=api/TamoMakeMenu.def -DOUTPUT=libTamoMakeMenu.dll.a
#         -DMSVC_OUTPUT=TamoMakeMenu.lib -DWORK=dir -P WindowsImportLibrary.cmake
execute_process(COMMAND ${NM} ${OBJECTS} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${DEF} definition)
set(decorated "LIBRARY TamoMakeMenu.dll\nEXPORTS\n")
foreach(line IN LISTS definition)
  if(line MATCHES "^[ \t]*(TamoMakeMenu_[A-Za-z0-9]+)[ \t]+@([0-9]+)")
    set(name ${CMAKE_MATCH_1})
    set(ordinal ${CMAKE_MATCH_2})
    if(symbols MATCHES " T _?(${name}@[0-9]+)\n")
      set(name ${CMAKE_MATCH_1})
    elseif(NOT symbols MATCHES " T _?${name}\n")
      message(FATAL_ERROR "no symbol for the export ${name}")
    endif()
    string(APPEND decorated "    ${name} @${ordinal}\n")
  endif()
endforeach()
file(WRITE ${WORK}/TamoMakeMenu-decorated.def "${decorated}")
execute_process(COMMAND ${DLLTOOL} -k -d ${WORK}/TamoMakeMenu-decorated.def -D TamoMakeMenu.dll -l ${OUTPUT}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${LLVM_DLLTOOL} -m ${MACHINE} -k -d ${WORK}/TamoMakeMenu-decorated.def -D TamoMakeMenu.dll
                        -l ${MSVC_OUTPUT}
                COMMAND_ERROR_IS_FATAL ANY)
