#!/usr/bin/env python3
"""Checks the Pascal unit and the C# class against the C header and the
table of result codes: the same functions, each with arguments and result of
the same kinds (a handle, a text, a UTF-16 text, a pointer to a 32-bit
integer, 32-bit integers, a 32-bit float) in the same order, imported the way
the DLL exports them; the functions of each later interface kept from a
program built for an earlier one; the same interface version; and every code
under its name with its value.

    check_declarations.py HEADER PASCAL CSHARP RESULT_CODES
"""
import re
import sys


def without_comments(text, style):
    if style == "c":
        text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
        return re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r"\{[^$].*?\}", " ", text, flags=re.S)  # keeps {$IFDEF ...}
    text = re.sub(r"\(\*.*?\*\)", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


# Each language's types by what they are at the DLL's boundary.
C_TYPES = {"TAMO_HANDLE": "handle", "const char*": "text", "const TAMO_WCHAR*": "UTF-16 text",
           "int32_t*": "int32 pointer", "int32_t": "int32", "uint32_t": "uint32", "float": "float32"}
PASCAL_TYPES = {"ttamohandle": "handle", "pansichar": "text", "pwidechar": "UTF-16 text",
                "ptamovideonumber": "int32 pointer", "longint": "int32", "longword": "uint32", "single": "float32"}
CSHARP_TYPES = {"IntPtr": "handle", "LPStr string": "text", "LPWStr string": "UTF-16 text",
                "out int": "int32 pointer", "ref int": "int32 pointer", "int": "int32", "uint": "uint32",
                "float": "float32"}
# The interfaces after 1.0: the header's version test, and the symbol a
# Pascal program defines to be built without them.
LATER_INTERFACES = [("1.1", "0x00010001", "TAMOMAKEMENU_INTERFACE_1_0"),
                    ("1.2", "0x00010002", "TAMOMAKEMENU_INTERFACE_1_1")]


def kind(table, language, name, type_name):
    type_name = " ".join(type_name.replace("*", "* ").split()).replace(" *", "*")
    if type_name not in table:
        fail(f"{language}: {name} uses the type '{type_name}', which has no counterpart")
    return table.get(type_name, type_name)


def header_functions(text):
    text = without_comments(text, "c")
    found = {}
    newer_names = {}
    for interface, version, _ in LATER_INTERFACES:
        newer = re.search(rf"#if\s+TAMOMAKEMENU_TARGET_VERSION\s*>=\s*{version}(.*?)#endif", text, flags=re.S)
        if not newer:
            fail(f"the header's functions of interface {interface} were not found")
        newer_names[interface] = set(re.findall(r"\b(TamoMakeMenu_\w+)\s*\(", newer.group(1) if newer else ""))
    for result, name, arguments in re.findall(
            r"TAMOMAKEMENU_API\s+(\w+)\s+TAMOMAKEMENU_CALL\s+(TamoMakeMenu_\w+)\s*\(([^)]*)\)", text):
        types = []
        for argument in arguments.split(","):
            argument = argument.strip()
            if argument and argument != "void":
                types.append(kind(C_TYPES, "C", name, re.sub(r"\w+$", "", argument).strip()))
        found[name] = (kind(C_TYPES, "C", name, result), tuple(types))
    for name in sorted(set(re.findall(r"\b(TamoMakeMenu_\w+)\s*\(", text)) - set(found)):
        fail(f"C: {name} is declared in a form this check does not read")
    return found, newer_names


def pascal_functions(text):
    text = without_comments(text, "pascal")
    found = {}
    imports = re.finditer(r"\bfunction\s+(TamoMakeMenu_\w+)\s*(?:\(([^)]*)\))?\s*:\s*(\w+)\s*;\s*(\w+)\s*;\s*"
                          r"external\s+TamoMakeMenuLibrary\s+name\s+'(\w+)'\s*;", text, flags=re.I)
    for name, arguments, result, convention, imported in (match.groups() for match in imports):
        if convention.lower() != "stdcall":
            fail(f"Pascal: {name} is declared {convention}, not stdcall")
        if imported != name:
            fail(f"Pascal: {name} imports '{imported}'")
        types = []
        for group in (arguments or "").split(";"):
            if group.strip():
                names, type_name = group.split(":")
                if re.match(r"\s*(var|out|const)\s", names, flags=re.I):
                    fail(f"Pascal: {name} passes '{names.strip()}' by reference")
                types += [kind(PASCAL_TYPES, "Pascal", name, type_name.strip().lower())] * len(names.split(","))
        found[name] = (kind(PASCAL_TYPES, "Pascal", name, result.lower()), tuple(types))
    declared = re.findall(r"\bfunction\s+(TamoMakeMenu_\w+)", text, flags=re.I)
    for name in sorted(set(declared) - set(found)):
        fail(f"Pascal: {name} is not declared as an import of the DLL")
    # The unit's own types, by what they are.
    for alias, definition in (("TTamoHandle", "Pointer"), ("PTamoVideoNumber", "^LongInt")):
        if not re.search(rf"\b{alias}\s*=\s*{re.escape(definition)}\s*;", text, flags=re.I):
            fail(f"Pascal: {alias} is not defined as {definition}")
    return found


def pascal_newer_functions(text, interface, symbol):
    """The functions a program built with the symbol defined does not see."""
    text = without_comments(text, "pascal")
    newer = re.search(rf"\{{\$IFNDEF\s+{symbol}\}}(.*?)\{{\$ENDIF\}}", text, flags=re.S | re.I)
    if not newer:
        fail(f"Pascal: the functions of interface {interface} are not under {{$IFNDEF {symbol}}}")
        return set()
    return set(re.findall(r"\bfunction\s+(TamoMakeMenu_\w+)", newer.group(1), flags=re.I))


def check_pascal_library(text):
    """The DLL on Windows, the shared library's SONAME on Unix, whose C
    calling convention Free Pascal gives the declarations there."""
    text = without_comments(text, "pascal")
    if not re.search(r"\{\$IFDEF\s+MSWINDOWS\}\s*TamoMakeMenuLibrary\s*=\s*'TamoMakeMenu\.dll'\s*;\s*"
                     r"\{\$ELSE\}\s*TamoMakeMenuLibrary\s*=\s*'libTamoMakeMenu\.so\.1'\s*;\s*\{\$ENDIF\}", text, flags=re.I):
        fail("Pascal: TamoMakeMenuLibrary is not 'TamoMakeMenu.dll' on Windows and 'libTamoMakeMenu.so.1' elsewhere")
    if not re.search(r"\{\$IFDEF\s+FPC\}[^{]*(?:\{\$MODE\s+DELPHI\}\s*)?\{\$IFDEF\s+UNIX\}\s*\{\$MACRO\s+ON\}\s*"
                     r"\{\$DEFINE\s+stdcall\s*:=\s*cdecl\}\s*\{\$ENDIF\}", text, flags=re.I):
        fail("Pascal: Free Pascal does not take the declarations as cdecl on Unix (TamoMakeMenuLibrary's convention)")


def pascal_earlier_implied(text):
    """A program built for 1.0 is built without 1.2 too."""
    text = without_comments(text, "pascal")
    if not re.search(r"\{\$IFDEF\s+TAMOMAKEMENU_INTERFACE_1_0\}\s*\{\$DEFINE\s+TAMOMAKEMENU_INTERFACE_1_1\}\s*"
                     r"\{\$ENDIF\}", text, flags=re.I):
        fail("Pascal: TAMOMAKEMENU_INTERFACE_1_0 does not define TAMOMAKEMENU_INTERFACE_1_1")


def csharp_functions(text):
    text = without_comments(text, "c")
    # Strings go out as ANSI (8-bit) or UTF-16 texts, as their attribute says;
    # the attribute is then dropped, as it holds parentheses itself.
    for marshalling in sorted(set(re.findall(r"MarshalAs\(UnmanagedType\.(\w+)\)", text)) - {"LPStr", "LPWStr"}):
        fail(f"C#: a text goes out as {marshalling}, not as LPStr (8-bit) or LPWStr (UTF-16)")
    text = re.sub(r"\[MarshalAs\(UnmanagedType\.(\w+)\)\]\s*string", r"\1_string", text)
    found = {}
    for attribute, result, name, arguments in re.findall(
            r"\[DllImport\(([^\]]*)\)\]\s*public\s+static\s+extern\s+([\w.]+)\s+(\w+)\s*\(([^)]*)\)\s*;", text):
        wide = "LPWStr_string" in arguments
        if re.search(r"(^|,)\s*string\s", arguments):
            fail(f"C#: {name} passes a text without MarshalAs, in a form its CharSet decides")
        for needed in ("Library", "CallingConvention.Winapi", "CharSet.Unicode" if wide else "CharSet.Ansi",
                       "ExactSpelling = true"):
            if needed not in attribute:
                fail(f"C#: {name} lacks {needed} in its DllImport")
        entry = re.search(r"EntryPoint\s*=\s*\"(\w*)\"", attribute)
        if entry and entry.group(1) != name:
            fail(f"C#: {name} imports '{entry.group(1)}'")
        types = []
        for argument in arguments.split(","):
            if argument.strip():
                type_name = re.sub(r"\w+\s*$", "", argument).strip().replace("_string", " string")
                types.append(kind(CSHARP_TYPES, "C#", name, type_name))
        if "text" in types and not all(setting in attribute for setting in
                                        ("BestFitMapping = false", "ThrowOnUnmappableChar = true")):
            fail(f"C#: {name} passes a text with best-fit mapping, which can turn a name into another "
                 "(BestFitMapping = false, ThrowOnUnmappableChar = true)")
        found[name] = (kind(CSHARP_TYPES, "C#", name, result), tuple(types))
    if not re.search(r'const\s+string\s+Library\s*=\s*"TamoMakeMenu"\s*;', text):
        fail('C#: the library is not "TamoMakeMenu"')
    return found


def table_codes(text):
    codes = dict(re.findall(r"constexpr\s+ResultCode\s+k(\w+)\s*=\s*(0x[0-9A-Fa-f]+)\s*;", text))
    return {name: int(value, 16) for name, value in codes.items()}


def signature(declaration):
    result, arguments = declaration
    return f"({', '.join(arguments)}) -> {result}"


def upper_snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper()


def compare(language, expected, got, what):
    missing = sorted(set(expected) - set(got))
    extra = sorted(set(got) - set(expected))
    wrong = sorted(name for name in set(expected) & set(got) if expected[name] != got[name])
    for name in missing:
        fail(f"{language} lacks the {what} {name}")
    for name in extra:
        fail(f"{language} has the {what} {name}, which the header lacks" if what == "function"
             else f"{language} has the {what} {name}, which the table lacks")
    for name in wrong:
        fail(f"{language}: {what} {name} is {got[name]:#x} here, {expected[name]:#x} in the source"
             if what == "code" else f"{language}: {name} is {signature(got[name])}, the header's {signature(expected[name])}")


failures = []


def fail(message):
    failures.append(message)


def main():
    header_path, pascal_path, csharp_path, codes_path = sys.argv[1:5]
    header = open(header_path, encoding="utf-8").read()
    pascal = open(pascal_path, encoding="utf-8").read()
    csharp = open(csharp_path, encoding="utf-8").read()
    codes = table_codes(open(codes_path, encoding="utf-8").read())

    functions, newer = header_functions(header)
    if len(functions) < 14 or "TamoMakeMenu_Open" not in functions:
        fail(f"the header's function list was not read: {sorted(functions)}")
    compare("Pascal", functions, pascal_functions(pascal), "function")
    for interface, _, symbol in LATER_INTERFACES:
        pascal_newer = pascal_newer_functions(pascal, interface, symbol)
        for name in sorted(newer[interface] - pascal_newer):
            fail(f"Pascal: {name}, of interface {interface}, is declared for a program built with {symbol} too")
        for name in sorted(pascal_newer - newer[interface]):
            fail(f"Pascal: {name}, not of interface {interface}, is left out of a program built with {symbol}")
    pascal_earlier_implied(pascal)
    check_pascal_library(pascal)
    compare("C#", functions, csharp_functions(csharp), "function")

    version = int(re.search(r"define\s+TAMOMAKEMENU_TARGET_VERSION\s+(0x[0-9A-Fa-f]+)", header).group(1), 16)
    pascal_version = re.search(r"TAMOMAKEMENU_INTERFACE_VERSION\s*=\s*\$([0-9A-Fa-f]+)\s*;", pascal)
    csharp_version = re.search(r"const\s+uint\s+InterfaceVersion\s*=\s*0x([0-9A-Fa-f]+)\s*;", csharp)
    for language, found in (("Pascal", pascal_version), ("C#", csharp_version)):
        if not found or int(found.group(1), 16) != version:
            fail(f"{language}: the interface version is not {version:#010x}")

    if len(codes) < 20:
        fail(f"the table of result codes was not read: {len(codes)} codes")
    pascal_codes = {name: int(value, 16) for name, value in re.findall(
        r"\bTAMO_(\w+)\s*=\s*\$([0-9A-Fa-f]+)\s*;", without_comments(pascal, "pascal"))}
    compare("Pascal", {upper_snake(name): value for name, value in codes.items()}, pascal_codes, "code")
    csharp_codes = {name: int(value, 16) for name, value in re.findall(
        r"public\s+const\s+uint\s+(\w+)\s*=\s*0x([0-9A-Fa-f]+)\s*;", without_comments(csharp, "c"))
        if name != "InterfaceVersion"}
    compare("C#", codes, csharp_codes, "code")

    for message in failures:
        print(f"FAIL: {message}")
    if failures:
        return 1
    print(f"the Pascal unit and the C# class declare the header's {len(functions)} functions "
          f"and the table's {len(codes)} codes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
