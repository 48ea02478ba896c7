/*
 * Keeps one set of window callbacks, replaced as a whole and read by reference; its functions
 * start empty.
 */
#include "ClassificationWindows.h"

namespace {
TClassificationWindows &classificationWindows() {
    static TClassificationWindows w;
    return w;
}
} // namespace

void SetClassificationWindows(TClassificationWindows windows) {
    classificationWindows() = std::move(windows);
}

const TClassificationWindows &ClassificationWindows() {
    return classificationWindows();
}
