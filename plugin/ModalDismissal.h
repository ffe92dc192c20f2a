#pragma once

// Before the program quits, everything modal goes while what it points at is still alive: menus,
// the framework's settings dialog and file chooser, our own preset dialogs. Cancelling one only
// marks it; the framework deletes it on a later message, and a quit in between would leave it to be
// deleted at shutdown, after the device manager or processor it listens to.

#include <functional>

namespace wrenfield
{
// Cancels every modal component and calls `then` once the framework has destroyed those it owns
// (cancelling again whatever their callbacks opened), or when the timeout has passed, whichever
// comes first. Message thread.
void dismissModalComponentsThen (std::function<void()> then, int timeoutMilliseconds = 1000);
} // namespace wrenfield
