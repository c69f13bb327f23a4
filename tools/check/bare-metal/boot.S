// A boot sector and the way from the BIOS to 64-bit C++: load the rest of
// the image from the boot disk, open A20, map the first GiB one to one,
// enter long mode straight from real mode, then in 64-bit code set the
// stack, clear .bss, install handlers for the 32 CPU exceptions and call
// bare_main (harness.cpp). Every exit ends the emulation at Bochs's
// shutdown port (0x8900); the handlers print the vector and the faulting
// address first, so a fault is a failure the script sees.
//
// The way into long mode without protected mode first: Intel SDM volume 3,
// 10.8.5 (IA-32e mode initialisation) with CR0.PE and CR0.PG set at once,
// as AMD's APM volume 2, 14.6 allows.

#define PML4 0x1000
#define PDPT 0x2000
#define PD 0x3000
#define DEBUG_PORT 0xe9
#define SHUTDOWN_PORT 0x8900

    .section .boot, "ax"
    .code16
    .globl start16
start16:
    cli
    xor %ax, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %ss
    mov $0x7c00, %sp
    ljmp $0, $1f
1:  mov %dl, boot_drive
    cld

    // The image after this sector, to 0x7e00 on, 64 sectors a read
    // (INT 13h function 42h takes at most 127).
    mov $image_sectors, %cx
2:  test %cx, %cx
    jz 4f
    mov %cx, %ax
    cmp $64, %ax
    jbe 3f
    mov $64, %ax
3:  mov %ax, dap_count
    push %cx
    push %ax
    mov $dap, %si
    mov boot_drive, %dl
    mov $0x42, %ah
    int $0x13
    jc disk_error
    pop %ax
    pop %cx
    sub %ax, %cx
    movzwl %ax, %ebx
    addl %ebx, dap_lba
    shl $5, %ax                     // 512-byte sectors in 16-byte paragraphs
    add %ax, dap_segment
    jmp 2b

4:  // A20 through the fast gate of port 0x92.
    in $0x92, %al
    or $2, %al
    and $0xfe, %al
    out %al, $0x92

    // The first GiB one to one in 2 MiB pages.
    mov $PML4, %di
    xor %eax, %eax
    mov $(3 * 4096 / 4), %cx
    rep stosl
    movl $(PDPT | 3), PML4
    movl $(PD | 3), PDPT
    mov $PD, %di
    mov $0x83, %eax                 // present, writable, 2 MiB
    mov $512, %cx
5:  mov %eax, (%di)
    add $8, %di
    add $0x200000, %eax
    loop 5b

    lgdtl gdt_descriptor
    mov $PML4, %eax
    mov %eax, %cr3
    mov %cr4, %eax
    or $(1 << 5), %eax              // PAE
    mov %eax, %cr4
    mov $0xc0000080, %ecx           // EFER
    rdmsr
    or $(1 << 8), %eax              // LME
    wrmsr
    mov %cr0, %eax
    or $0x80000001, %eax            // PG, PE
    mov %eax, %cr0
    ljmpl $0x08, $start64

disk_error:
    mov $disk_message, %si
6:  lodsb
    test %al, %al
    jz 7f
    out %al, $DEBUG_PORT
    jmp 6b
7:  mov $SHUTDOWN_PORT, %dx
    mov $shutdown_word, %si
8:  lodsb
    test %al, %al
    jz 9f
    out %al, %dx
    jmp 8b
9:  hlt
    jmp 9b

disk_message:
    .asciz "bare-metal: the BIOS could not read the image\n"
shutdown_word:
    .asciz "Shutdown"
boot_drive:
    .byte 0
    .balign 4
dap:                                // INT 13h extended read's packet
    .byte 16, 0
dap_count:
    .word 0
    .word 0                         // offset
dap_segment:
    .word 0x07e0
dap_lba:
    .quad 1

    .balign 8
gdt:
    .quad 0
    .quad 0x00af9a000000ffff        // 0x08: 64-bit code
    .quad 0x00cf92000000ffff        // 0x10: data
gdt_descriptor:
    .word gdt_descriptor - gdt - 1
    .long gdt

    .org 510
    .byte 0x55, 0xaa

    .text
    .code64
start64:
    mov $0x10, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %ss
    mov %ax, %fs                    // FS base 0: the stack canary is read at 0x28
    mov %ax, %gs
    mov $stack_top, %rsp

    mov $__bss_start, %rdi
    mov $__bss_end, %rcx
    sub %rdi, %rcx
    xor %eax, %eax
    rep stosb

    // The IDT: an interrupt gate for each of the 32 exception vectors.
    mov $idt, %rdi
    mov $exception_stubs, %rsi
    mov $32, %ecx
1:  mov (%rsi), %rax
    mov %ax, (%rdi)                 // offset 15..0
    movw $0x08, 2(%rdi)
    movw $0x8e00, 4(%rdi)           // present, DPL 0, 64-bit interrupt gate
    shr $16, %rax
    mov %ax, 6(%rdi)                // offset 31..16
    shr $16, %rax
    mov %eax, 8(%rdi)               // offset 63..32
    movl $0, 12(%rdi)
    add $16, %rdi
    add $8, %rsi
    loop 1b
    lidt idt_descriptor

    // SSE for the compiled C++: CR0.EM off, CR0.MP on; CR4.OSFXSR and
    // OSXMMEXCPT. XSAVE's state (CR4.OSXSAVE, XCR0) is bare_main's to set.
    mov %cr0, %rax
    and $~(1 << 2), %rax
    or $(1 << 1), %rax
    mov %rax, %cr0
    mov %cr4, %rax
    or $((1 << 9) | (1 << 10)), %rax
    mov %rax, %cr4

    call bare_main
    jmp bare_shutdown

    .globl bare_shutdown
bare_shutdown:
    mov $SHUTDOWN_PORT, %dx
    mov $shutdown_word, %rsi
1:  lodsb
    test %al, %al
    jz 2f
    out %al, %dx
    jmp 1b
2:  // Where no shutdown port ends it: a triple fault.
    lidt null_idt_descriptor
    int3
    hlt
    jmp 2b

// Each vector's stub pushes a zero where the CPU pushes no error code, then
// its number, so that bare_exception gets {vector, error, rip, cs, rflags,
// rsp, ss}.
    .macro stub n
stub\n:
    .if (\n == 8) || (\n == 10) || (\n == 11) || (\n == 12) || (\n == 13) || (\n == 14) || (\n == 17) || (\n == 21) || (\n == 29) || (\n == 30)
    .else
    push $0
    .endif
    push $\n
    jmp exception_common
    .endm

    .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
    stub \n
    .endr

exception_common:
    mov %rsp, %rdi
    and $-16, %rsp
    call bare_exception
    jmp bare_shutdown

// What the harness links that a C++ compiler may call.
    .globl memcpy, memmove, memset
memcpy:
memmove:
    mov %rdi, %rax
    cmp %rsi, %rdi
    ja 1f
    mov %rdx, %rcx
    rep movsb
    ret
1:  lea -1(%rsi, %rdx), %rsi
    lea -1(%rdi, %rdx), %rdi
    mov %rdx, %rcx
    std
    rep movsb
    cld
    ret
memset:
    mov %rdi, %r8
    mov %esi, %eax
    mov %rdx, %rcx
    rep stosb
    mov %r8, %rax
    ret

    .section .rodata
    .balign 8
exception_stubs:
    .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
    .quad stub\n
    .endr
idt_descriptor:
    .word 32 * 16 - 1
    .quad idt
null_idt_descriptor:
    .word 0
    .quad 0

// The cases and their expected values, as tools/check/bare-metal/expected.cpp
// writes them (cases.h says how they are laid out).
    .balign 64
    .globl bare_cases
bare_cases:
    .incbin CASES_FILE

    .bss
    .balign 4096
idt:
    .skip 32 * 16
    .balign 16
    .skip 256 * 1024
stack_top:
    .section .note.GNU-stack, "", @progbits
