/* TamoMakeMenu_Make on Windows. The body (tamo_MakeBody in exports.cpp) may
 * hand on a reference that kept the DLL loaded during the call, together
 * with a handle: the releasing thread lets the reference go once that handle
 * is closed. Closing it is therefore the last thing the call does, and it is
 * done by jumping into the system's close in the place of a return, so that
 * the close returns straight to the host and no instruction of this DLL runs
 * on the host's thread after it. The close gives the call's result: the
 * system's CloseHandle answers 1 (TRUE) and NtClose 0 (STATUS_SUCCESS), the
 * two results Make has. Both take the one argument Make takes, so on 32-bit
 * x86 they pop from the stack exactly what the host pushed. */

#if defined(__x86_64__)

    .text
    .globl TamoMakeMenu_Make
    .def TamoMakeMenu_Make; .scl 2; .type 32; .endef
    .seh_proc TamoMakeMenu_Make
TamoMakeMenu_Make:
    /* The four registers' home area for the body, and a slot for the handle
     * to close; 40 bytes keep the stack 16-byte aligned at the call. */
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    leaq 32(%rsp), %rdx
    call tamo_MakeBody
    movq 32(%rsp), %rcx
    testq %rcx, %rcx
    jz 3f
    testl %eax, %eax
    jz 2f
    addq $40, %rsp
    rex64 jmp *__imp_CloseHandle(%rip)
2:
    addq $40, %rsp
    rex64 jmp *__imp_NtClose(%rip)
3:
    addq $40, %rsp
    ret
    .seh_endproc

#elif defined(__i386__)

    .text
    .globl _TamoMakeMenu_Make@4
    .def _TamoMakeMenu_Make@4; .scl 2; .type 32; .endef
_TamoMakeMenu_Make@4:
    /* A slot for the handle to close, its address, then the host's menu
     * handle (at 4(%esp) on entry, 12 now) for the body (cdecl). */
    pushl $0
    pushl %esp
    pushl 12(%esp)
    call _tamo_MakeBody
    addl $8, %esp
    popl %ecx
    testl %ecx, %ecx
    jz 3f
    /* The close's argument in the place of Make's. */
    movl %ecx, 4(%esp)
    testl %eax, %eax
    jz 2f
    jmp *__imp__CloseHandle@4
2:
    jmp *__imp__NtClose@4
3:
    ret $4

#else
#error "TamoMakeMenu_Make has no form for this processor"
#endif
