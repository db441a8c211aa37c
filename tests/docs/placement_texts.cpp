// Prints every text an F5 placement can end with, one a line, for the check
// of the documents' tables of messages (docs_test.py).
#include <cstdio>

#include "placement/placement_run.h"

int main() {
    for (const char* text : lumitel::PlacementTexts()) std::puts(text);
    return 0;
}
