// spectral_search: see search/run.h and `spectral_search --help`.
#include "program/run.h"

int main(int argc, char** argv) { return spectral::search::run(argc, argv); }
