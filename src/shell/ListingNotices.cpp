/*
 * Keeps the one ListingNotices object in a function-local static created on first use, so every
 * tellSaved call and every connection share it.
 */
#include "shell/ListingNotices.h"

namespace shell {

ListingNotices &ListingNotices::instance()
{
    static ListingNotices notices;
    return notices;
}

} // namespace shell
