/*
 * Hands out one shared application-info object, built on first use.
 */
#include "KvxApplicationInfo.h"

TKvxApplicationInfo &KvxApplicationInfo() {
    static TKvxApplicationInfo info;
    return info;
}
