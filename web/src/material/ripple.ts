// The ink ripple of a button, kept in the DOM by hand: a press adds a circle
// that grows from the pointer and fades out when the press ends; keyboard
// focus adds one that pulses until the focus goes. The ripples live in a span
// of their own that the button's view never renders, created on first use.

const exitDuration = 550;
// A touch waits this long before it shows a ripple, so a scroll gesture
// does not flash one.
const touchDelay = 80;

const classes = {
  root: "MuiTouchRipple-root",
  ripple: "MuiTouchRipple-ripple MuiTouchRipple-rippleVisible",
  pulsate: "MuiTouchRipple-ripplePulsate",
  child: "MuiTouchRipple-child",
  childLeaving: "MuiTouchRipple-childLeaving",
  childPulsate: "MuiTouchRipple-childPulsate",
};

/** What a ripple needs to know of the event that starts it. */
export interface RipplePointer {
  type?: string;
  clientX?: number;
  clientY?: number;
  touches?: ArrayLike<{ clientX: number; clientY: number }>;
}

/** The ripple area's box as the DOM measures it. */
export interface RippleArea {
  left: number;
  top: number;
  width: number;
  height: number;
  clientWidth: number;
  clientHeight: number;
}

/** A ripple's centre in the area and its diameter, in CSS pixels. */
export interface RippleGeometry {
  x: number;
  y: number;
  size: number;
}

/**
 * Where a ripple starts and how large it must be to cover the area from
 * there: from the pointer, or from the middle for a centred ripple and for
 * an event without a pointer position (a key).
 */
export function rippleGeometry(area: RippleArea, pointer: RipplePointer | undefined, center: boolean): RippleGeometry {
  const point = pointer?.touches !== undefined && pointer.touches.length > 0 ? pointer.touches[0] : pointer;
  const positioned =
    !center &&
    pointer !== undefined &&
    !(pointer.clientX === 0 && pointer.clientY === 0) &&
    (Boolean(pointer.clientX) || pointer.touches !== undefined);
  const x = positioned ? Math.round((point?.clientX ?? 0) - area.left) : Math.round(area.width / 2);
  const y = positioned ? Math.round((point?.clientY ?? 0) - area.top) : Math.round(area.height / 2);
  if (center) {
    const size = Math.sqrt((2 * area.width ** 2 + area.height ** 2) / 3);
    // Some engines skip the animation of a circle of an even size.
    return { x, y, size: size % 2 === 0 ? size + 1 : size };
  }
  const sizeX = Math.max(Math.abs(area.clientWidth - x), x) * 2 + 2;
  const sizeY = Math.max(Math.abs(area.clientHeight - y), y) * 2 + 2;
  return { x, y, size: Math.sqrt(sizeX ** 2 + sizeY ** 2) };
}

export class TouchRipple {
  private root: HTMLSpanElement | null = null;
  // Ripples that have not begun to leave, oldest first.
  private active: HTMLSpanElement[] = [];
  private timers = new Set<ReturnType<typeof setTimeout>>();
  private pendingTouch: (() => void) | null = null;
  private touchTimer: ReturnType<typeof setTimeout> | undefined;
  // A touch is followed by an emulated mouse press, which must not add a second ripple.
  private ignoringMouseDown = false;

  constructor(
    private readonly host: HTMLElement,
    private readonly center: boolean,
  ) {}

  start(pointer?: RipplePointer, pulsate = false): void {
    if (pointer?.type === "mousedown" && this.ignoringMouseDown) {
      this.ignoringMouseDown = false;
      return;
    }
    if (pointer?.type === "touchstart") this.ignoringMouseDown = true;
    const root = this.ensureRoot();
    const geometry = rippleGeometry(
      { ...root.getBoundingClientRect().toJSON(), clientWidth: root.clientWidth, clientHeight: root.clientHeight },
      pointer,
      this.center || pulsate,
    );
    if (pointer?.touches === undefined) {
      this.add(geometry, pulsate);
    } else if (this.pendingTouch === null) {
      this.pendingTouch = () => this.add(geometry, pulsate);
      this.touchTimer = setTimeout(() => this.flushTouch(), touchDelay);
    }
  }

  /**
   * The ripple of keyboard focus, one at a time. The view asks for it a frame
   * after the focus came, and keys can move the focus on faster than that:
   * a button that no longer has the focus does not start to pulse.
   */
  pulsate(): void {
    if (!this.host.matches(":focus-visible")) return;
    if (this.active.some((ripple) => ripple.classList.contains(classes.pulsate))) return;
    this.start(undefined, true);
  }

  /** Lets the oldest ripple fade out. */
  stop(pointer?: RipplePointer): void {
    clearTimeout(this.touchTimer);
    // A touch that ends before its ripple showed still gets it, briefly.
    if (pointer?.type === "touchend" && this.pendingTouch !== null) {
      this.flushTouch();
      this.later(0, () => this.stop());
      return;
    }
    this.pendingTouch = null;
    const ripple = this.active.shift();
    if (ripple !== undefined) this.fade(ripple);
  }

  /** Lets every ripple fade out, the pulse of the focus too: the focus has gone. */
  stopAll(): void {
    clearTimeout(this.touchTimer);
    this.pendingTouch = null;
    for (const ripple of this.active.splice(0)) this.fade(ripple);
  }

  /** Takes every ripple away at once, as when the button is disabled or goes. */
  detach(): void {
    clearTimeout(this.touchTimer);
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    this.pendingTouch = null;
    this.active = [];
    this.root?.remove();
    this.root = null;
  }

  private ensureRoot(): HTMLSpanElement {
    if (this.root === null) {
      this.root = document.createElement("span");
      this.root.className = classes.root;
      this.host.appendChild(this.root);
    }
    return this.root;
  }

  private fade(ripple: HTMLSpanElement): void {
    ripple.firstElementChild?.classList.add(classes.childLeaving);
    this.later(exitDuration, () => ripple.remove());
  }

  private flushTouch(): void {
    this.pendingTouch?.();
    this.pendingTouch = null;
  }

  private later(delay: number, run: () => void): void {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      run();
    }, delay);
    this.timers.add(timer);
  }

  // A new ripple goes behind the other active ones and in front of those
  // still fading out at the end.
  private add({ x, y, size }: RippleGeometry, pulsate: boolean): void {
    const root = this.ensureRoot();
    const ripple = document.createElement("span");
    ripple.className = pulsate ? `${classes.ripple} ${classes.pulsate}` : classes.ripple;
    Object.assign(ripple.style, {
      width: `${size}px`,
      height: `${size}px`,
      top: `${-(size / 2) + y}px`,
      left: `${-(size / 2) + x}px`,
    });
    const child = document.createElement("span");
    child.className = pulsate ? `${classes.child} ${classes.childPulsate}` : classes.child;
    ripple.appendChild(child);
    const last = this.active.at(-1);
    root.insertBefore(ripple, last === undefined ? root.firstChild : last.nextSibling);
    this.active.push(ripple);
  }
}
