/*
 * Creates the identity record on first use and returns that same object afterwards.
 */
#include "foundation/config/KvxApplicationInfo.h"

TKvxApplicationInfo &KvxApplicationInfo() {
    static TKvxApplicationInfo info;
    return info;
}
