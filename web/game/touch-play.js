// Touch play for /play: two virtual thumbsticks over the picture (the left half of the screen
// moves, the right half aims and fires; each stick appears where its thumb lands) and taps on a
// menu's items, all handed to the game as the controller record a pad would give, so the game's
// own dead zones, angles and menu timing apply unchanged. The sticks are page elements over the
// canvases: the game's picture never holds them.
'use strict';

const KavorynTouch = (() => {
  const RADIUS = 56;        // CSS px: a stick at full tilt
  const DEAD_ZONE = 0.12;   // of RADIUS: a thumb just resting moves nothing
  const TAP_MS = 300;       // a touch shorter than this that barely moved is a tap
  const TAP_SLOP = 14;      // CSS px a tap may move
  // The controller record's bits (kvController's order): A, Start, the pad's up and down.
  const BIT_A = 1 << 0, BIT_START = 1 << 7, BIT_UP = 1 << 10, BIT_DOWN = 1 << 11;
  // A list menu's items, as its drawing gives them: bold at 30 px, the highlighted one in its own
  // colour (MenuDrawing's menuTextColour and menuHighlightColour), each row a box 80 px tall.
  const ITEM_HEIGHT = 30, ITEM_COLOUR = 0xFF00FF00, HIGHLIGHT_COLOUR = 0xFFB4FF00;
  const ROW_HALF = 40, ROW_CENTRE = 18, ITEM_HALF_WIDTH = 170, ITEM_CENTRE_X = 80;
  const PRESS_FRAMES = 2;   // game frames a scripted press is held, then as many let go
  const LOCKOUT_FRAMES = 14; // game frames past the menus' 200 ms between two actions
  const TAP_PATIENCE_FRAMES = 240; // a tap not carried out within this many game frames is dropped

  class Stick {
    constructor(stage, side) {
      this.base = document.createElement('div');
      this.base.className = `stick ${side}`;
      this.knob = document.createElement('div');
      this.knob.className = 'knob';
      this.base.appendChild(this.knob);
      this.base.hidden = true;
      stage.appendChild(this.base);
      this.pointer = null;  // the touch holding this stick
      this.x = 0; this.y = 0; // -1..1, y down as on the screen
    }

    press(id, at) {
      this.pointer = id;
      this.origin = at;
      this.x = this.y = 0;
      Object.assign(this.base.style, { left: `${at[0] - RADIUS}px`, top: `${at[1] - RADIUS}px` });
      this.knob.style.transform = 'translate(0, 0)';
      this.base.hidden = false;
    }

    move(at) {
      let dx = (at[0] - this.origin[0]) / RADIUS, dy = (at[1] - this.origin[1]) / RADIUS;
      const length = Math.hypot(dx, dy);
      if (length > 1) { dx /= length; dy /= length; }
      this.knob.style.transform = `translate(${dx * RADIUS}px, ${dy * RADIUS}px)`;
      const live = length > DEAD_ZONE;
      this.x = live ? dx : 0;
      this.y = live ? dy : 0;
    }

    release() { this.pointer = null; this.x = this.y = 0; this.base.hidden = true; }

    // The record's axes: -32768..32767 with y up.
    axes() {
      const axis = (v) => Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
      return [axis(this.x), -axis(this.y)];
    }
  }

  class TouchPlay {
    // stage: the Stage (kavoryn-page.js); pauseButton sends Start. Touch is in use from the start
    // on a phone or tablet, and from the first touch anywhere else.
    constructor(stage, pauseButton, framesRun) {
      this.stage = stage;
      this.framesRun = framesRun;  // () => game frames run so far
      this.inUse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
      this.left = new Stick(stage.element, 'left');
      this.right = new Stick(stage.element, 'right');
      this.touches = new Map();    // pointer id -> { at, began, stick }
      this.script = [];            // presses still to make: { bits, frames }
      this.holding = null;         // the press being made: { bits, until }
      this.target = null;          // the menu item a tap chose: { index, tries, menu, until }
      this.look = '';              // the menu as last seen (watchMenu), and the frame it changed
      this.lookedAt = 0;
      this.pressedAt = 0;          // the frame of the last scripted menu press
      this.pauseButton = pauseButton;
      const element = stage.element;
      element.addEventListener('pointerdown', (event) => this.down(event));
      element.addEventListener('pointermove', (event) => this.moved(event));
      for (const type of ['pointerup', 'pointercancel']) element.addEventListener(type, (event) => this.up(event));
      pauseButton.addEventListener('click', () => { this.use(); this.script.push({ bits: BIT_START, frames: PRESS_FRAMES }); });
      pauseButton.hidden = !this.inUse;
    }

    use() { this.inUse = true; this.pauseButton.hidden = false; }

    at(event) {
      const r = this.stage.element.getBoundingClientRect();
      return [event.clientX - r.left, event.clientY - r.top];
    }

    down(event) {
      if (event.pointerType !== 'touch') return;
      this.use();
      const at = this.at(event);
      const stick = at[0] < this.stage.element.clientWidth / 2 ? this.left : this.right;
      // The event's own time: a busy page may handle the touch's start and end far apart.
      const touch = { at, began: event.timeStamp, stick: stick.pointer === null ? stick : null };
      if (touch.stick) touch.stick.press(event.pointerId, at);
      this.touches.set(event.pointerId, touch);
    }

    moved(event) {
      const touch = this.touches.get(event.pointerId);
      if (touch && touch.stick) touch.stick.move(this.at(event));
    }

    up(event) {
      const touch = this.touches.get(event.pointerId);
      if (!touch) return;
      this.touches.delete(event.pointerId);
      if (touch.stick) touch.stick.release();
      const at = this.at(event);
      const tap = event.timeStamp - touch.began < TAP_MS && Math.hypot(at[0] - touch.at[0], at[1] - touch.at[1]) < TAP_SLOP;
      if (tap && event.type === 'pointerup') this.tapped(at);
    }

    // The list menu on the screen, from the texts the game drew last frame: its items in order,
    // each with its place, and which is highlighted (-1: none is, so this is no list menu).
    menuItems() {
      const items = (this.stage.shownTexts || []).filter((t) => t.height === ITEM_HEIGHT && t.bold &&
        (t.argb >>> 0 === ITEM_COLOUR || t.argb >>> 0 === HIGHLIGHT_COLOUR));
      return { items, selected: items.findIndex((t) => t.argb >>> 0 === HIGHLIGHT_COLOUR) };
    }

    // A tap on a list menu's item moves the highlight there and chooses it.
    tapped(at) {
      const picture = this.stage.picture.getBoundingClientRect(), box = this.stage.element.getBoundingClientRect();
      const scale = KavorynPage.BUFFER_WIDTH / picture.width;
      const x = (at[0] + box.left - picture.left) * scale, y = (at[1] + box.top - picture.top) * scale;
      const { items } = this.menuItems();
      const index = items.findIndex((t) => Math.abs(y - (t.y + ROW_CENTRE)) <= ROW_HALF &&
        Math.abs(x - (t.x + ITEM_CENTRE_X)) <= ITEM_HALF_WIDTH);
      if (index >= 0) {
        this.target = { index, tries: 2 * items.length + 6, menu: items.map((t) => t.text).join('\n'),
                        until: this.framesRun() + TAP_PATIENCE_FRAMES };
      }
    }

    // Notes when the menu on the screen last changed (its items or its highlight), in game frames.
    watchMenu(now) {
      const { items, selected } = this.menuItems();
      const look = items.map((t) => t.text).join('\n') + '\n' + selected;
      if (look !== this.look) { this.look = look; this.lookedAt = now; }
      return { items, selected };
    }

    // The next step toward the tapped item: one press of up or down at a time, then A once it is
    // highlighted. The menus take an action only 200 ms after the last one (or after they came
    // up), so each press waits that long after anything changed; a step the menu let pass is
    // made again, and A only once.
    // A frame that shows no list menu (between two menus, or a frame drawn without its texts)
    // waits; another menu, or too long a wait, gives the tap up.
    stepTowardTarget(now, items, selected) {
      const menu = items.map((t) => t.text).join('\n');
      if (now > this.target.until || (items.length && menu !== this.target.menu)) { this.target = null; return; }
      if (selected < 0 || now - Math.max(this.lookedAt, this.pressedAt) < LOCKOUT_FRAMES) return;
      if (this.target.index >= items.length || this.target.tries-- <= 0) { this.target = null; return; }
      this.pressedAt = now;
      if (selected === this.target.index) {
        this.script.push({ bits: BIT_A, frames: PRESS_FRAMES });
        this.target = null;
      } else {
        this.script.push({ bits: selected < this.target.index ? BIT_DOWN : BIT_UP, frames: PRESS_FRAMES });
      }
    }

    // The buttons held now: a scripted press lasts its frames, then as many frames of none.
    buttons() {
      const now = this.framesRun();
      const { items, selected } = this.watchMenu(now);
      if (this.holding && now < this.holding.until) return this.holding.bits;
      if (this.holding && now < this.holding.until + PRESS_FRAMES) return 0;
      this.holding = null;
      if (!this.script.length && this.target) this.stepTowardTarget(now, items, selected);
      const next = this.script.shift();
      if (!next) return 0;
      this.holding = { bits: next.bits, until: now + next.frames };
      return next.bits;
    }

    // The controller record for this animation frame, or null while touch is not in use.
    record() {
      if (!this.inUse) return null;
      const [lx, ly] = this.left.axes(), [rx, ry] = this.right.axes();
      return { bits: this.buttons(), lx, ly, rx, ry };
    }
  }

  return { TouchPlay };
})();
