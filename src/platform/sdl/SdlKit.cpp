// Index, by the Kit's topics in Kit.h's order: start and end (the message box hook, the
// constructor and destructor); screen (SDL and the window, opening the screen, update and the
// present, the events, the glow, waiting while the window is inactive); clock; images; text;
// input (keyboard, mouse); message boxes.
#include "platform/sdl/SdlKit.h"

#include "platform/present/PresentPath.h"
#include "platform/present/SdlFonts.h"
#include "platform/present/SdlTextCache.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SdlMessageBoxes.h"
#include "platform/sdl/ShortSlices.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
const Uint32 kInactivePollMs = 20; // how soon a stopped game notices it is back, with a controller

// The colour of the window before the game's first frame: the main menu background's dark edge,
// so the menu follows it without a flash (B, G, R as in the buffer).
const std::uint8_t kWaitingBlue = 0x0A, kWaitingGreen = 0x03, kWaitingRed = 0x03;

int showSdlMessageBox(const SDL_MessageBoxData* data, int* pressed) {
    if (!SdlMessageBoxes::canShow())
        return -1;
    return SDL_ShowMessageBox(data, pressed);
}

// A start-up failure is shown as well as printed: started from a menu, nobody reads stderr.
void reportStartFailure(const std::string& reason) {
    std::fprintf(stderr, "Kavoryn: %s\n", reason.c_str());
    SdlMessageBoxes::showFailure(reason);
}

} // namespace

SdlKit::SdlKit() : showBox(showSdlMessageBox), started(Clock::now()) {
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        virtualKeys[scancode] = std::uint8_t(virtualKeyForScancode(scancode));
    // The kit's own key: it turns the glow on and off, and the game never sees it.
    virtualKeys[SDL_SCANCODE_F10] = 0;
}

SdlKit::~SdlKit() {
    pendingTexts.clear();
    textCache.reset(); // textures before their renderer
    fonts.reset();     // fonts before TTF_Quit
    controller.close();
    presenter.reset(); // the renderer before its window
    if (window)
        SDL_DestroyWindow(window);
    if (ttfStarted)
        TTF_Quit();
    if (imgStarted)
        IMG_Quit();
    if (initialised)
        SDL_QuitSubSystem(initialised);
}

// --- screen ---

bool SdlKit::initSdl() {
    // Without this, controllers go silent whenever the window lacks focus, which under the dummy
    // driver is always.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        reportStartFailure(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    initialised = kSubsystems;
    return true;
}

SDL_Window* SdlKit::makeWindow(int width, int height) {
    // On a desktop smaller than the picture, open scaled down to the usable area, same shape.
    int windowWidth = width, windowHeight = height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (usable.w < width || usable.h < height)) {
        const double scale = std::min(double(usable.w) / width, double(usable.h) / height);
        windowWidth = std::max(1, int(width * scale));
        windowHeight = std::max(1, int(height * scale));
    }
    // Hidden until the first finished frame, so nobody sees an empty window while the game loads.
    SDL_Window* made =
        SDL_CreateWindow("Kavoryn", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!made)
        reportStartFailure(std::string("cannot open the window: ") + SDL_GetError());
    return made;
}

bool SdlKit::createWindow(int width, int height) {
    window = makeWindow(width, height);
    if (!window)
        return false;
    presenter = PresentPath::create(
        window, [this, width, height] { return makeWindow(width, height); }, width, height,
        PresentPath::requested(SDL_getenv("KAVORYN_PRESENT")));
    if (!presenter) {
        if (window)
            SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    screenWidth = width;
    screenHeight = height;
    if (glowWanted && !presenter->setGlow(true))
        glowWanted = false;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    const int refresh =
        SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
    pacer.start(refresh, presenter->vsyncClaimed());
    return true;
}

bool SdlKit::openScreen(int& width, int& height) {
    if (width <= 0 || height <= 0)
        return false;
    if (presenter)
        return width == screenWidth && height == screenHeight; // already open
    // Before SDL, the mixer and the drawing start threads of their own, so that they inherit it.
    shortSlices::request();
    if (!initialised && !initSdl())
        return false;
    if (!createWindow(width, height))
        return false;
    screen.assign(std::size_t(width) * height * 4, 0);
    if (!imgStarted)
        imgStarted = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!ttfStarted) {
        ttfStarted = TTF_Init() == 0;
        if (ttfStarted) {
            fonts = std::make_unique<SdlFonts>();
            textCache = std::make_unique<SdlTextCache>();
        } else {
            std::fprintf(stderr, "Kavoryn: texts will not show: %s\n", TTF_GetError());
        }
    }
    return true;
}

bool SdlKit::update() {
    if (closed || quitRequested || !presenter) {
        pendingTexts.clear();
        return false;
    }
    // The first update comes before the game has drawn anything: there is no frame to show yet.
    if (updates++ > 0)
        present();
    pendingTexts.clear();
    // The input is read after the pacer's sleep, just before the frame that uses it.
    pacer.waitToStartFrame();
    presentLog.paced();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    waitWhileInactive();
    return !closed && !quitRequested;
}

void SdlKit::showWindowBeforeBox() {
    if (windowShown || !window || !presenter)
        return;
    // A box must sit over the game's window, not alone on the desktop. Until the game's first
    // frame is finished the buffer may be half drawn, so the window shows a plain picture of its
    // own; the buffer is left exactly as the game has it.
    std::vector<std::uint8_t> waiting(std::size_t(screenWidth) * screenHeight * 4);
    for (std::size_t i = 0; i < waiting.size(); i += 4) {
        waiting[i] = kWaitingBlue;
        waiting[i + 1] = kWaitingGreen;
        waiting[i + 2] = kWaitingRed;
        waiting[i + 3] = 0xFF;
    }
    SDL_ShowWindow(window); // under X11 this waits until the window is mapped
    windowShown = true;
    presenter->present(waiting.data(), {});
}

void SdlKit::present() {
    std::vector<Presenter::Text> texts;
    collectTexts(texts);
    if (!windowShown) {
        SDL_ShowWindow(window);
        windowShown = true;
    }
    // The picture is made before the wait, so that showing it takes the game's thread only a
    // moment after it wakes: a thread that has just worked long loses its turn on a busy machine.
    const bool composed = presenter->compose(screen.data(), texts);
    pacer.waitToPresent();
    presentLog.presenting();
    if (composed)
        presenter->show();
    presentLog.presented();
    if (updates == 2 && SDL_getenv("KAVORYN_STARTUP_TRACE"))
        reportFirstFrame();
    pacer.framePresented();
    if (textCache)
        textCache->endFrame();
}

void SdlKit::reportFirstFrame() {
    // Wall-clock time, so a script that noted the time it started the game can subtract; and the
    // time message boxes were open before it, which is the player's, not the start-up's.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long waited = std::chrono::duration_cast<std::chrono::milliseconds>(stopped).count();
    const double processorMs = 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; // all threads
    std::fprintf(
        stderr,
        "Kavoryn: first frame presented at %lld.%03ld s (%s path; %lld ms in message boxes; %.0f ms of "
        "processor time)\n",
        (long long)now.tv_sec, now.tv_nsec / 1000000, presenter->name(), waited, processorMs);
}

void SdlKit::collectTexts(std::vector<Presenter::Text>& texts) {
    if (!fonts || !textCache)
        return;
    // Enlarged, texts are rasterised again at the picture's scale rather than enlarged with it;
    // at the buffer's size or smaller, the buffer-size image is the one shown.
    const Letterbox box = presenter->letterbox();
    SDL_Renderer* renderer = presenter->textRenderer();
    for (const PendingText& t : pendingTexts) {
        const SdlFonts::SizedFont* sized = fonts->open(t.face, t.height, t.bold);
        if (!sized)
            continue;
        const std::string fontKey = t.face + '/' + std::to_string(t.height) + (t.bold ? "b" : "");
        const SdlTextCache::Entry* image = nullptr;
        if (box.enlarged())
            image = textCache->getScaled(renderer, *sized, fonts->resizable(*sized), fontKey, t.argb, t.text,
                                         screenWidth, screenHeight, box.width, box.height);
        if (!image)
            image = textCache->get(renderer, sized->font, fontKey, t.argb, t.text);
        if (image)
            texts.push_back({t.x, t.y + sized->topOffset - image->baselineShift, image});
    }
}

void SdlKit::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: // also what a SIGTERM or SIGINT becomes
        quitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        // The kit has one SDL window; message boxes are not SDL windows and send nothing here.
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quitRequested = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            minimised = windowShown;
            break; // not while it waits for its first frame
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focusLost = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusLost = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            presenter->windowResized();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN: {
        if (FullscreenToggle::isToggle(event.key))
            fullscreen.toggle(window);
        if (event.key.keysym.scancode == SDL_SCANCODE_F10 && !event.key.repeat)
            toggleGlow();
        const int key = virtualKeys[event.key.keysym.scancode % SDL_NUM_SCANCODES];
        if (key) {
            tappedKeys[key] = 1;
            if (int generic = genericModifierFor(key))
                tappedKeys[generic] = 1;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        tappedButtons |= SDL_BUTTON(event.button.button);
        break;
    case SDL_MOUSEWHEEL:
        wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        controller.deviceAdded(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        controller.deviceRemoved(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        controller.buttonPressed(event.cbutton.which, event.cbutton.button);
        break;
    case SDL_RENDER_DEVICE_RESET: // every texture is gone
        if (textCache)
            textCache->clear();
        if (!presenter->deviceReset())
            quitRequested = true;
        break;
    default:
        break;
    }
}

bool SdlKit::setGlow(bool on) {
    glowWanted = on;
    if (presenter && !presenter->setGlow(on))
        glowWanted = false;
    return glowWanted == on;
}

void SdlKit::toggleGlow() {
    // A renderer that cannot draw it says so once and stays as it is: nothing to remember.
    if (setGlow(!glowing()) && glowToggled)
        glowToggled(glowWanted);
}

void SdlKit::waitWhileInactive() {
    // Under the dummy driver no FOCUS_GAINED ever comes, so only an explicit loss gets here.
    if (!inactive() || closed || quitRequested)
        return;
    const Clock::time_point began = Clock::now();
    SDL_Event event;
    while (inactive() && !quitRequested) {
        // SDL_WaitEvent sleeps in the video driver only while no joystick is present; with one
        // it wakes every millisecond to poll, so then poll at a gentler pace ourselves.
        if (SDL_NumJoysticks() > 0) {
            if (SDL_PollEvent(&event))
                handleEvent(event);
            else
                SDL_Delay(kInactivePollMs);
        } else {
            if (!SDL_WaitEvent(&event))
                break; // better run on than hang on a broken event queue
            handleEvent(event);
        }
    }
    stopped += Clock::now() - began;
    pacer.restart();
}

// --- clock ---

std::uint32_t SdlKit::clock() {
    const auto running =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started - stopped);
    return std::uint32_t(running.count()); // wraps after 49.7 days, as the game expects
}

// --- images ---

bool SdlKit::loadImage(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                       int& height) {
    return decodedImages.load(path, pixels, width, height);
}

// --- text ---

void SdlKit::setFont(const std::string& face, int height, int weight) {
    fontFace = face;
    fontHeight = height;
    fontWeight = weight;
}

void SdlKit::drawText(int x, int y, std::uint32_t argb, const std::string& text) {
    if (text.empty())
        return;
    pendingTexts.push_back({x, y, argb, text, fontFace, fontHeight, fontWeight >= 600});
}

// --- input ---

void SdlKit::keyboardState(std::uint8_t keys[kKeyCount]) {
    std::memcpy(keys, tappedKeys, kKeyCount);
    std::memset(tappedKeys, 0, kKeyCount);
    int count = 0;
    const Uint8* down = SDL_GetKeyboardState(&count);
    for (int scancode = 0; scancode < count && scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (!down[scancode] || !virtualKeys[scancode])
            continue;
        const int key = virtualKeys[scancode];
        keys[key] = 1;
        if (int generic = genericModifierFor(key))
            keys[generic] = 1;
    }
}

void SdlKit::mouseState(MouseState& mouse) {
    int windowX = 0, windowY = 0;
    const Uint32 buttons = SDL_GetMouseState(&windowX, &windowY) | tappedButtons;
    tappedButtons = 0;
    // Window units to buffer pixels through the picture's place, the same on every present path.
    mouse.x = mouse.y = 0;
    if (presenter) {
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        presenter->letterbox().windowToBuffer(windowX, windowY, windowWidth, windowHeight, mouse.x, mouse.y);
    }
    mouse.wheel = wheel;
    mouse.left = (buttons & SDL_BUTTON_LMASK) != 0;
    mouse.right = (buttons & SDL_BUTTON_RMASK) != 0;
    mouse.middle = (buttons & SDL_BUTTON_MMASK) != 0;
    mouse.x1 = (buttons & SDL_BUTTON_X1MASK) != 0;
    mouse.x2 = (buttons & SDL_BUTTON_X2MASK) != 0;
}

bool SdlKit::controllerState(int index, ControllerState& pad) {
    return index == 0 && controller.read(pad);
}

// --- message boxes ---

MessageAnswer SdlKit::messageBox(const std::string& text, const std::string& title, MessageButtons buttons) {
    const Clock::time_point began = Clock::now();
    showWindowBeforeBox();
    MessageAnswer answer = buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    if (!showSdlBox(text, title, buttons, answer)) {
        // Nobody can answer: say it where someone may read it, and take the safe answer.
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        answer = buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    stopped += Clock::now() - began; // the game must not see the time the box was open
    return answer;
}

bool SdlKit::showSdlBox(const std::string& text, const std::string& title, MessageButtons buttons,
                        MessageAnswer& answer) {
    // Return presses Yes (or OK), Escape No (or OK), so the keyboard alone can answer.
    const SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"},
    };
    const bool isYesNo = buttons == MessageButtons::YesNo;
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                     window,
                                     title.c_str(),
                                     text.c_str(),
                                     isYesNo ? 2 : 1,
                                     isYesNo ? yesNo : ok,
                                     nullptr};
    int pressed = -1; // stays -1 when the box is closed without a button: treated as No
    if (!showBox || showBox(&data, &pressed) != 0)
        return false;
    answer = isYesNo ? (pressed == 1 ? MessageAnswer::Yes : MessageAnswer::No) : MessageAnswer::Ok;
    // Without a window manager the focus does not come back by itself, and the next frame
    // would wait for it forever.
    if (window && !minimised)
        SDL_SetWindowInputFocus(window);
    return true;
}
