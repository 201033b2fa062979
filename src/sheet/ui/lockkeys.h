#pragma once

#include <optional>

// The state of the Caps Lock, Num Lock and Scroll Lock keys, where the
// platform tells it: on X11, from the keyboard's indicator lights. Qt has
// no portable way to ask, so elsewhere (Wayland, offscreen) the state is
// unknown, and the status bar shows nothing rather than a guess.
struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    friend bool operator==(const LockKeys&, const LockKeys&) = default;
};

std::optional<LockKeys> readLockKeys();
