/*
 * Program entry; passes argc and argv to shell::run and returns its result.
 */
#include "src/shell/run.h"

int main(int argc, char** argv) { return quillmar::shell::run(argc, argv); }
