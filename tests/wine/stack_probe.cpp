#include "stack_probe.h"

// Written in assembly because the compiler would otherwise restore the stack
// pointer from its frame and hide what the callee did. The callee's result is
// dropped; the callers pass arguments for which the exports do nothing.
//   8(%ebp) function, 12(%ebp) first, 16(%ebp) second
asm(R"(
  .text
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
