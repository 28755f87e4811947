// A shared library that is no plug-in: it exports a function, but not c4d_main.
extern "C" __attribute__((visibility("default"))) int tolvo_test_not_an_entry(int x) { return x + 1; }
