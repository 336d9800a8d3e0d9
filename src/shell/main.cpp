// Temporary entry point until World exists: opens the screen and runs the frame loop.
#include "platform/Kit.h"

int main() { return 0; }
