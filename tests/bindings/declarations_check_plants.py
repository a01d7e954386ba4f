#!/usr/bin/env python3
"""Plants one mismatch at a time into copies of the header, the Pascal unit
and the C# class, and makes sure check_declarations.py fails on each, naming
what is wrong; the unchanged copies pass.

    declarations_check_plants.py CHECK HEADER PASCAL CSHARP RESULT_CODES
"""
import os
import shutil
import subprocess
import sys
import tempfile

STOP_PAS = ("function TamoMakeMenu_Stop(Handle: TTamoHandle): LongInt; stdcall;\n"
            "  external TamoMakeMenuLibrary name 'TamoMakeMenu_Stop';\n")
VERSION_PAS = ("function TamoMakeMenu_GetVersion: LongWord; stdcall;\n"
               "  external TamoMakeMenuLibrary name 'TamoMakeMenu_GetVersion';\n")
ONLY_1_1_PAS = "{$IFNDEF TAMOMAKEMENU_INTERFACE_1_0}\n"
OUTPUT_W_PAS = ("function TamoMakeMenu_SetOutputPathW(Handle: TTamoHandle; Path: PWideChar): LongInt; stdcall;\n"
                "  external TamoMakeMenuLibrary name 'TamoMakeMenu_SetOutputPathW';\n")
ONLY_1_2_PAS = "{$IFNDEF TAMOMAKEMENU_INTERFACE_1_1}\n"

# (what is planted, file, text there, its replacement, a word the failure names);
# several replacements come as a list of pairs in place of the text.
PLANTS = [
    ("a code of another value", "pas", "TAMO_BK_SCALE = $019DB001;", "TAMO_BK_SCALE = $019DB002;", "BK_SCALE"),
    ("a code of another value", "cs", "BkScale = 0x019DB001;", "BkScale = 0x019DB002;", "BkScale"),
    ("a code missing", "cs", "public const uint LoopEncode = 0x03F6B001;", "", "LoopEncode"),
    ("a function missing", "pas", STOP_PAS, "", "TamoMakeMenu_Stop"),
    ("a function missing", "cs", "public static extern int TamoMakeMenu_Stop(IntPtr handle);", "", "TamoMakeMenu_Stop"),
    ("a function the header lacks", "cs", "public static extern int TamoMakeMenu_Stop(IntPtr handle);",
     "public static extern int TamoMakeMenu_Stop(IntPtr handle);\n"
     "        [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi, "
     "ExactSpelling = true)]\n        public static extern int TamoMakeMenu_Pause(IntPtr handle);", "TamoMakeMenu_Pause"),
    ("a parameter of another type", "pas", "Fps: Single", "Fps: Double", "TamoMakeMenu_SetFrameRate"),
    ("a parameter of another type", "cs", "IntPtr handle, float fps", "IntPtr handle, double fps",
     "TamoMakeMenu_SetFrameRate"),
    ("a result as bool", "cs", "int TamoMakeMenu_Stop(IntPtr handle)", "bool TamoMakeMenu_Stop(IntPtr handle)",
     "TamoMakeMenu_Stop"),
    ("the number passed by value", "cs", "out int videoNumber);\n\n        // Note the order",
     "int videoNumber);\n\n        // Note the order", "TamoMakeMenu_AddVideo"),
    ("the handle type of another size", "pas", "TTamoHandle = Pointer;", "TTamoHandle = LongInt;", "TTamoHandle"),
    ("the number's pointer to another type", "pas", "PTamoVideoNumber = ^LongInt;", "PTamoVideoNumber = ^Word;",
     "PTamoVideoNumber"),
    ("another entry point", "cs", "ExactSpelling = true)]\n        public static extern int TamoMakeMenu_GetProgress",
     "ExactSpelling = true, EntryPoint = \"TamoMakeMenu_Stop\")]\n"
     "        public static extern int TamoMakeMenu_GetProgress", "TamoMakeMenu_GetProgress"),
    ("a text with best-fit mapping", "cs", "BestFitMapping = false, ThrowOnUnmappableChar = true)]\n"
     "        public static extern int TamoMakeMenu_SetOutputPath", ")]\n        public static extern int TamoMakeMenu_SetOutputPath",
     "TamoMakeMenu_SetOutputPath"),
    ("cdecl", "pas", "function TamoMakeMenu_Make(Handle: TTamoHandle): LongInt; stdcall;",
     "function TamoMakeMenu_Make(Handle: TTamoHandle): LongInt; cdecl;", "TamoMakeMenu_Make"),
    ("a function of 1.0 among those of 1.1", "pas", ONLY_1_1_PAS, ONLY_1_1_PAS + STOP_PAS, "TamoMakeMenu_Stop"),
    ("a function of 1.1 among those of 1.0", "pas", [(VERSION_PAS, ""), (ONLY_1_1_PAS, VERSION_PAS + ONLY_1_1_PAS)],
     None, "TamoMakeMenu_GetVersion"),
    ("the DLL's name on Unix too", "pas", "  TamoMakeMenuLibrary = 'libTamoMakeMenu.so.1';",
     "  TamoMakeMenuLibrary = 'TamoMakeMenu.dll';", "TamoMakeMenuLibrary"),
    ("stdcall on Unix", "pas", "    {$DEFINE stdcall:=cdecl}\n", "", "TamoMakeMenuLibrary"),
    ("a header function the list does not read", "h", "TAMOMAKEMENU_API uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetVersion(void);",
     "TAMOMAKEMENU_API uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetVersion(void);\n"
     "TAMOMAKEMENU_API const char* TAMOMAKEMENU_CALL TamoMakeMenu_GetName(TAMO_HANDLE handle);", "TamoMakeMenu_GetName"),
    ("the library of another name", "pas", "TamoMakeMenuLibrary = 'TamoMakeMenu.dll';",
     "TamoMakeMenuLibrary = 'TamoMakeMenu32.dll';", "TamoMakeMenu.dll"),
    ("a UTF-16 name as an ANSI one", "pas", "Path: PWideChar; VideoNumber", "Path: PAnsiChar; VideoNumber",
     "TamoMakeMenu_AddVideoW"),
    ("a UTF-16 name marshalled as ANSI", "cs", "TamoMakeMenu_SetOutputPathW(IntPtr handle, [MarshalAs(UnmanagedType.LPWStr)]",
     "TamoMakeMenu_SetOutputPathW(IntPtr handle, [MarshalAs(UnmanagedType.LPStr)]", "TamoMakeMenu_SetOutputPathW"),
    ("an ANSI name marshalled as UTF-16", "cs", "TamoMakeMenu_SetOutputPath(IntPtr handle, [MarshalAs(UnmanagedType.LPStr)]",
     "TamoMakeMenu_SetOutputPath(IntPtr handle, [MarshalAs(UnmanagedType.LPWStr)]", "TamoMakeMenu_SetOutputPath"),
    ("a name left to the character set", "cs", "TamoMakeMenu_SetOutputPathW(IntPtr handle, [MarshalAs(UnmanagedType.LPWStr)] string",
     "TamoMakeMenu_SetOutputPathW(IntPtr handle, string", "TamoMakeMenu_SetOutputPathW"),
    ("a UTF-16 name in the ANSI character set", "cs",
     "CharSet = CharSet.Unicode, ExactSpelling = true)]\n        public static extern int TamoMakeMenu_SetBkPictureW",
     "CharSet = CharSet.Ansi, ExactSpelling = true)]\n        public static extern int TamoMakeMenu_SetBkPictureW",
     "TamoMakeMenu_SetBkPictureW"),
    ("a function of 1.2 for a 1.1 program", "pas", [(OUTPUT_W_PAS, ""), (ONLY_1_2_PAS, OUTPUT_W_PAS + ONLY_1_2_PAS)],
     None, "TamoMakeMenu_SetOutputPathW"),
    ("a 1.0 program with the functions of 1.2", "pas", "  {$DEFINE TAMOMAKEMENU_INTERFACE_1_1}\n", "",
     "TAMOMAKEMENU_INTERFACE_1_1"),
]


def main():
    check, header, pascal, csharp, codes = sys.argv[1:6]
    sources = {"h": header, "pas": pascal, "cs": csharp}
    failures = []
    with tempfile.TemporaryDirectory() as work:
        copies = {kind: os.path.join(work, os.path.basename(path)) for kind, path in sources.items()}

        def run():
            return subprocess.run([sys.executable, check, copies["h"], copies["pas"], copies["cs"], codes],
                                  capture_output=True, text=True)

        def restore():
            for kind, path in sources.items():
                shutil.copyfile(path, copies[kind])

        restore()
        clean = run()
        if clean.returncode != 0:
            failures.append(f"the unchanged files fail:\n{clean.stdout}")
        for what, kind, old, new, named in PLANTS:
            restore()
            text = open(copies[kind], encoding="utf-8").read()
            replacements = old if isinstance(old, list) else [(old, new)]
            missing = [before for before, _ in replacements if text.count(before) != 1]
            if missing:
                failures.append(f"{what} ({kind}): the text to replace is not there once: {missing[0]!r}")
                continue
            for before, after in replacements:
                text = text.replace(before, after)
            open(copies[kind], "w", encoding="utf-8").write(text)
            result = run()
            if result.returncode == 0:
                failures.append(f"{what} ({kind}) passes the check")
            elif named not in result.stdout:
                failures.append(f"{what} ({kind}) fails without naming {named}:\n{result.stdout}")
    for message in failures:
        print(f"FAIL: {message}")
    if failures:
        return 1
    print(f"the check fails on each of {len(PLANTS)} planted mismatches")
    return 0


if __name__ == "__main__":
    sys.exit(main())
