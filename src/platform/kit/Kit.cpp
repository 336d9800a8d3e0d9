#include "platform/kit/Kit.h"

#include <cassert>

namespace {
Kit* installed = nullptr; // owned by whoever installed it (main, a test fixture, the benchmark)
}

Kit& kit() {
    assert(installed && "no Kit installed: install an SdlKit or a HeadlessKit first");
    return *installed;
}

void installKit(Kit* k) { installed = k; }

bool kitInstalled() { return installed != nullptr; }
