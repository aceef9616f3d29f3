/* A 32-bit DLL that exports what a Firebird client does: what the product's other modules
   may name in DLL. The 64-bit program must name its architecture instead of loading it. */
__declspec(dllexport) void* fb_get_master_interface(void) { return 0; }
