// The tool's words on a console: on Windows a standard output or standard
// error that is a console is written with WriteConsoleW, so that the
// console shows every name whole whatever its code page; redirected, each
// carries the tool's UTF-8 bytes. Elsewhere the streams stay as they are.
#pragma once

namespace tamomakemenu {

// Before the first word is written.
void ShowUnicodeOnConsoles();

}  // namespace tamomakemenu
