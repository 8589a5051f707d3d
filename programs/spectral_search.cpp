// spectral_search: see search/run.h and `spectral_search --help`.
#include "run.h"

int main(int argc, char** argv) { return spectral_search::run(argc, argv); }
