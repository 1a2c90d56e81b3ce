// kakolink: turns the thread addresses in "uho.txt" into archive addresses
// in "yaranaika.txt". Command-line arguments are ignored.
#include "driver/batch_run.h"

int main() { return kakolink::runBatch(); }
