#include "platform/mixer/AlsaQuiet.h"

#include <dlfcn.h>

namespace {

// libasound's error handler type (snd_lib_error_handler_t); a null handler puts its default back.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                              ...);
using SetErrorHandler = int (*)(ErrorHandler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

SetErrorHandler setter(void* library) {
    return library ? reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler")) : nullptr;
}

} // namespace

AlsaQuiet::AlsaQuiet() {
    // The same library SDL loads for its ALSA driver, so the handler is the one SDL's calls reach.
    library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (SetErrorHandler set = setter(library))
        set(ignoreAlsaError);
}

AlsaQuiet::~AlsaQuiet() {
    if (SetErrorHandler set = setter(library))
        set(nullptr);
    if (library)
        dlclose(library);
}
