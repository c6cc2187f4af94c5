# Writes the entries of a back-end module (src/platform/core/BackendModule.h): for every function the
# module defines in namespace nembor, a function of the same symbol name in the layer's shared
# library that jumps to the module's, loading the module on its first call.
#
#   cmake -DMODULE=<nembor-x.so> -DNAME=<x> -DNM=<nm> -DOUTPUT=<file.cpp> -P BackendEntries.cmake
#
# Only x86-64 is written. Data the module defines in namespace nembor (a global, a static member, a
# class's virtual table kept in a module source) cannot be reached through an entry, so it fails the
# build here, naming it, rather than as a missing symbol in whatever program uses it.

execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
  OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${table}")

set(functions)
set(data)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) ([^ ]+)$")
    continue()
  endif()
  set(kind ${CMAKE_MATCH_1})
  set(symbol ${CMAKE_MATCH_2})
  # nembor::..., its const and ref-qualified members, and its virtual tables and type information.
  if(NOT symbol MATCHES "^_Z(N[KVRO]*|T[VIST]N[KVRO]*)6nembor")
    continue()
  endif()
  if(kind STREQUAL "T")
    list(APPEND functions ${symbol})
  elseif(kind MATCHES "^[DBR]$")
    list(APPEND data ${symbol})
  endif()
  # Weak definitions (W, V, u) are inline functions and templates: every user has its own copy.
endforeach()

if(data)
  execute_process(COMMAND c++filt ${data} OUTPUT_VARIABLE names)
  message(FATAL_ERROR "${MODULE} defines data that code outside it cannot reach through its entries:\n"
    "${names}Keep such data inside the module's functions, or move it to the layer's own sources.")
endif()
if(NOT functions)
  message(FATAL_ERROR "${MODULE} defines no function in namespace nembor")
endif()
list(SORT functions)

list(LENGTH functions count)
set(text "// Written by cmake/BackendEntries.cmake from nembor-${NAME}.so; see platform/core/BackendModule.h.\n")
string(APPEND text "// NOLINTBEGIN\n// clang-format off\nasm(R\"(\n")
string(APPEND text "    .pushsection .rodata\n.Lnembor_module_name:\n    .asciz \"${NAME}\"\n")
set(index 0)
foreach(symbol IN LISTS functions)
  string(APPEND text ".Lnembor_symbol_${index}:\n    .asciz \"${symbol}\"\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "    .section .data.rel.ro,\"aw\"\n    .p2align 3\n.Lnembor_symbols:\n")
set(index 0)
foreach(symbol IN LISTS functions)
  string(APPEND text "    .quad .Lnembor_symbol_${index}\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text ".Lnembor_module:\n    .quad .Lnembor_module_name, ${count}, .Lnembor_symbols, .Lnembor_slots\n")
math(EXPR bytes "${count} * 8")
string(APPEND text "    .bss\n    .p2align 3\n.Lnembor_slots:\n    .zero ${bytes}\n")

# Each entry jumps to its function once known. Before that, the common path saves the argument
# registers, asks the loader for the address (r11 holds the entry's index) and jumps there with the
# arguments as they came.
string(APPEND text "    .text\n")
set(index 0)
foreach(symbol IN LISTS functions)
  math(EXPR offset "${index} * 8")
  string(APPEND text
    "    .globl ${symbol}\n    .type ${symbol}, @function\n    .p2align 4\n${symbol}:\n    .cfi_startproc\n"
    "    movq .Lnembor_slots+${offset}(%rip), %r11\n    testq %r11, %r11\n    jz 1f\n    jmp *%r11\n"
    "1:  movl $${index}, %r11d\n    jmp .Lnembor_load\n    .cfi_endproc\n    .size ${symbol}, .-${symbol}\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text
  "    .p2align 4\n.Lnembor_load:\n    .cfi_startproc\n"
  "    pushq %rbp\n    .cfi_def_cfa_offset 16\n    .cfi_offset %rbp, -16\n"
  "    movq %rsp, %rbp\n    .cfi_def_cfa_register %rbp\n    subq $192, %rsp\n"
  "    movq %rdi, 0(%rsp)\n    movq %rsi, 8(%rsp)\n    movq %rdx, 16(%rsp)\n    movq %rcx, 24(%rsp)\n"
  "    movq %r8, 32(%rsp)\n    movq %r9, 40(%rsp)\n    movq %rax, 48(%rsp)\n"
  "    movaps %xmm0, 64(%rsp)\n    movaps %xmm1, 80(%rsp)\n    movaps %xmm2, 96(%rsp)\n"
  "    movaps %xmm3, 112(%rsp)\n    movaps %xmm4, 128(%rsp)\n    movaps %xmm5, 144(%rsp)\n"
  "    movaps %xmm6, 160(%rsp)\n    movaps %xmm7, 176(%rsp)\n"
  "    leaq .Lnembor_module(%rip), %rdi\n    movq %r11, %rsi\n    call nembor_module_function@PLT\n"
  "    movq %rax, %r11\n"
  "    movq 0(%rsp), %rdi\n    movq 8(%rsp), %rsi\n    movq 16(%rsp), %rdx\n    movq 24(%rsp), %rcx\n"
  "    movq 32(%rsp), %r8\n    movq 40(%rsp), %r9\n    movq 48(%rsp), %rax\n"
  "    movaps 64(%rsp), %xmm0\n    movaps 80(%rsp), %xmm1\n    movaps 96(%rsp), %xmm2\n"
  "    movaps 112(%rsp), %xmm3\n    movaps 128(%rsp), %xmm4\n    movaps 144(%rsp), %xmm5\n"
  "    movaps 160(%rsp), %xmm6\n    movaps 176(%rsp), %xmm7\n"
  "    leave\n    .cfi_def_cfa %rsp, 8\n    jmp *%r11\n    .cfi_endproc\n    .popsection\n")
string(APPEND text ")\");\n// clang-format on\n// NOLINTEND\n")

# Rewritten only when it changes, so that a module's new build relinks nothing when its functions
# stay the same.
set(previous "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
endif()
if(NOT previous STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
