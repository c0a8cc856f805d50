import { useEffect, useRef, useState, type ReactNode } from "react";
import { classNames } from "./classNames";
import { TouchRipple, type RipplePointer } from "./ripple";

interface ButtonBaseProps {
  /** "span": a non-native button (role button, keys handled here); "button": a native one. */
  component: "span" | "button";
  className: string;
  disabled?: boolean;
  /** Presses ripple from the middle rather than from the pointer. */
  centerRipple?: boolean;
  onClick?: () => void;
  "aria-label"?: string;
  children: ReactNode;
}

function isFocusVisible(element: Element): boolean {
  return element.matches(":focus-visible");
}

/**
 * A button with the ink ripple: keyboard focus shows a pulsing ripple,
 * presses spread one from the pointer. A non-native button acts on Enter
 * when the key goes down and on Space when it comes up; a disabled one
 * acts on nothing and is out of the tab order.
 */
function ButtonBase({
  component,
  className,
  disabled = false,
  centerRipple = false,
  onClick,
  children,
  ...aria
}: ButtonBaseProps) {
  // One element of the two kinds, so the ref fits whichever is drawn.
  const host = useRef<HTMLButtonElement & HTMLSpanElement>(null);
  const ripple = useRef<TouchRipple | null>(null);
  const [focusVisible, setFocusVisible] = useState(false);
  if (disabled && focusVisible) setFocusVisible(false);

  useEffect(() => {
    if (host.current === null) return;
    const controller = new TouchRipple(host.current, centerRipple);
    ripple.current = controller;
    return () => controller.detach();
  }, [centerRipple]);
  useEffect(() => {
    if (focusVisible) ripple.current?.pulsate();
  }, [focusVisible]);
  useEffect(() => {
    if (disabled) ripple.current?.detach();
  }, [disabled]);
  const start = (event: RipplePointer) => ripple.current?.start(event);
  const stop = (event?: RipplePointer) => ripple.current?.stop(event);

  const native = component === "button";
  const keyDown = (event: React.KeyboardEvent<HTMLElement>) => {
    if (disabled) return;
    if (focusVisible && !event.repeat && event.key === " ") {
      stop(event);
      start(event);
    }
    if (native || event.target !== event.currentTarget) return;
    if (event.key === " ") event.preventDefault();
    if (event.key === "Enter") {
      event.preventDefault();
      event.currentTarget.click();
    }
  };
  const keyUp = (event: React.KeyboardEvent<HTMLElement>) => {
    if (disabled) return;
    if (focusVisible && event.key === " " && !event.defaultPrevented) {
      stop(event);
      ripple.current?.pulsate();
    }
    if (!native && event.target === event.currentTarget && event.key === " " && !event.defaultPrevented) {
      event.currentTarget.click();
    }
  };
  const click = (event: React.MouseEvent<HTMLElement>) => {
    if (disabled) event.preventDefault();
    else onClick?.();
  };

  const semantics = native
    ? { type: "button" as const, disabled }
    : { role: "button", "aria-disabled": disabled ? true : undefined };
  const Root = component;
  return (
    <Root
      ref={host}
      className={classNames(
        "MuiButtonBase-root",
        disabled && "Mui-disabled",
        focusVisible && "Mui-focusVisible",
        className,
      )}
      tabIndex={disabled ? -1 : 0}
      {...semantics}
      {...aria}
      onClick={click}
      onKeyDown={keyDown}
      onKeyUp={keyUp}
      onFocus={(event: React.FocusEvent<HTMLElement>) => {
        if (isFocusVisible(event.target)) setFocusVisible(true);
      }}
      onBlur={(event: React.FocusEvent<HTMLElement>) => {
        ripple.current?.stopAll();
        if (!isFocusVisible(event.target)) setFocusVisible(false);
      }}
      onMouseDown={start}
      onMouseUp={stop}
      onMouseLeave={stop}
      onDragLeave={stop}
      onContextMenu={stop}
      onTouchStart={start}
      onTouchEnd={stop}
      onTouchMove={stop}
    >
      {children}
    </Root>
  );
}

type ButtonProps = Omit<ButtonBaseProps, "className" | "centerRipple">;

/** An outlined text button in a colour of the palette. */
export function Button({ color, ...props }: ButtonProps & { color: "primary" | "warning" }) {
  const colorClass = color === "primary" ? "MuiButton-colorPrimary" : "MuiButton-colorWarning";
  return <ButtonBase className={`MuiButton-root MuiButton-outlined ${colorClass}`} {...props} />;
}

/** A round icon button; presses ripple from its middle. */
export function IconButton({ color, ...props }: ButtonProps & { color?: "secondary" }) {
  const colorClass = color === "secondary" ? " MuiIconButton-colorSecondary" : "";
  return <ButtonBase className={`MuiIconButton-root${colorClass}`} centerRipple {...props} />;
}
