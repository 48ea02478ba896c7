/*
 * Holds one maker in a function-local static, built on first use, so static initialisers elsewhere
 * may register safely.
 */
#include "IAttachmentsFrame.h"

namespace {
AttachmentsFrameMaker &maker() {
    static AttachmentsFrameMaker m;
    return m;
}
} // namespace

void RegisterAttachmentsFrame(AttachmentsFrameMaker m) { maker() = std::move(m); }

IAttachmentsFrame *CreateAttachmentsFrame(QWidget *parent) { return maker() ? maker()(parent) : nullptr; }
