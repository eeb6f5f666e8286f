#pragma once

namespace store {

// The search keys of a server database (see SearchKeys): the server clears a key when its text
// changes, and the desk that wrote the change makes the key anew before its transaction ends,
// with the same fold a desk's own file uses. The server cannot fold as the program does, so a
// key that another program left cleared is made when a desk next connects.
class ServerSearchKeys {
public:
    // Makes every cleared key of a text, inside the pending transaction. Throws StoreError.
    static void makeCleared();
    // On connecting: makes every key anew when they were made by another folding (another ICU
    // version), otherwise makes the cleared ones. Writes only when there is something to make.
    static void bringUpToDate();
};

} // namespace store
