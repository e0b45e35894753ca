// A shared library that is no module: it exports nothing that a host asks for.
extern "C" __attribute__((visibility("default"))) int Some_Other_Function() { return 0; }
