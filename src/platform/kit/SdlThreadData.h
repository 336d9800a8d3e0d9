// SDL keeps some data per thread (its error text among it). A thread that SDL did not start and
// that reaches SDL, directly or through the game (the kit loads images with SDL_image), calls this
// as its last step, or the data leaks.
#pragma once

void releaseSdlThreadData();
