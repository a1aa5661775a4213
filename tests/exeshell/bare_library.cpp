// A shared library without any of the add-in's exports.
extern "C" __attribute__((visibility("default"))) int NotTheAddin() { return 0; }
