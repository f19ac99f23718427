#include "call_probe.h"

// Written in assembly because the compiler would otherwise restore the stack
// pointer from its frame, or set the result register itself, and hide what
// the callee did. The callers pass arguments for which the exports allocate
// nothing.
#if defined(__i386__)
//   8(%ebp) function, 12(%ebp) first, 16(%ebp) second
asm(R"(
  .text
  .globl _ResultRegisterAfterCall
  .def _ResultRegisterAfterCall; .scl 2; .type 32; .endef
_ResultRegisterAfterCall:
  pushl %ebp
  movl %esp, %ebp
  pushl 16(%ebp)
  pushl 12(%ebp)
  movl $0xA5A5A5A5, %eax
  call *8(%ebp)
  movl %ebp, %esp
  popl %ebp
  ret

  .globl _StackBytesRemovedByCallee
  .def _StackBytesRemovedByCallee; .scl 2; .type 32; .endef
_StackBytesRemovedByCallee:
  pushl %ebp
  movl %esp, %ebp
  pushl 16(%ebp)
  pushl 12(%ebp)
  call *8(%ebp)
  movl %esp, %eax
  subl %ebp, %eax
  addl $8, %eax
  movl %ebp, %esp
  popl %ebp
  ret
)");
#elif defined(__x86_64__)
// Microsoft x64 convention: function in rcx, first in rdx, second in r8; the
// callee gets 32 bytes of shadow space and a stack aligned to 16 bytes.
asm(R"(
  .text
  .globl ResultRegisterAfterCall
  .def ResultRegisterAfterCall; .scl 2; .type 32; .endef
ResultRegisterAfterCall:
  subq $40, %rsp
  movq %rcx, %r10
  movq %rdx, %rcx
  movq %r8, %rdx
  movabsq $0xA5A5A5A5A5A5A5A5, %rax
  call *%r10
  addq $40, %rsp
  ret
)");
#else
#error "call_probe is written for 32-bit x86 and x64"
#endif
