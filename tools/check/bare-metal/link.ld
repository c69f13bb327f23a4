/* The image: the boot sector at 0x7c00, where the BIOS loads it, then the
   rest, which it loads after it; .bss from 1 MiB on. */
ENTRY(start16)
SECTIONS
{
  . = 0x7c00;
  .boot : { *(.boot) }
  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.* .data.rel.ro .data.rel.ro.*) }
  .data : { *(.data .data.*) }
  . = ALIGN(512);
  image_end = .;
  image_sectors = (image_end - 0x7e00) / 512;
  .bss 0x100000 (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }
  /DISCARD/ : { *(.comment) *(.note.*) *(.eh_frame) }
}
ASSERT(image_end <= 0x80000, "the image reaches past conventional memory")
