/*
 * Asks the X server for the keyboard's indicator lights and turns the mask into lock states. Every
 * case where that cannot be done gives nullopt.
 */
#include "sheet/ui/lockkeys.h"

#include <QGuiApplication>

#ifdef VERIFEX_HAVE_XCB
#include <xcb/xcb.h>
#endif

std::optional<LockKeys> readLockKeys() {
#ifdef VERIFEX_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    // Waits for the server's answer; a failed request gives a null reply.
    xcb_get_keyboard_control_reply_t* reply =
        xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr);
    if (!reply)
        return std::nullopt;
    // The server's standard indicators: 1 Caps Lock, 2 Num Lock, 3 Scroll Lock.
    const quint32 leds = reply->led_mask;
    // The caller owns an xcb reply, allocated with malloc.
    free(reply);
    // A mask of 0x3 means caps and num on, scroll off.
    return LockKeys{(leds & 0x1) != 0, (leds & 0x2) != 0, (leds & 0x4) != 0};
#else
    return std::nullopt;
#endif
}
