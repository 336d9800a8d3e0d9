#include "platform/kit/Kit.h"

#include <cassert>

namespace {
Kit* installed = nullptr; // owned by whoever installed it (program entry, a test fixture, the benchmark)
}

Kit& kit() {
    assert(installed && "no Kit installed: install a kit first (SdlKit, HeadlessKit or one wrapping them)");
    return *installed;
}

void installKit(Kit* k) {
    installed = k;
}

bool kitInstalled() {
    return installed != nullptr;
}
