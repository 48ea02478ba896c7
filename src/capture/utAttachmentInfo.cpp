/*
 * Implements a list that owns its records through unique_ptr. The pointers handed out stay valid
 * while the list grows, until their record is removed.
 */
#include "utAttachmentInfo.h"
#include <algorithm>

TKvxAttachmentInfo *TKvxAttachmentInfoList::Add(std::unique_ptr<TKvxAttachmentInfo> item) {
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

TKvxAttachmentInfo *TKvxAttachmentInfoList::Add(const TKvxAttachmentInfo &item) {
    return Add(std::make_unique<TKvxAttachmentInfo>(item));
}

TKvxAttachmentInfo *TKvxAttachmentInfoList::Insert(int index, std::unique_ptr<TKvxAttachmentInfo> item) {
    // Out-of-range positions are clamped: with three items, -1 inserts at the front and 99 at the
    // end.
    const auto at = m_items.begin() + std::clamp<ptrdiff_t>(index, 0, ptrdiff_t(m_items.size()));
    return m_items.insert(at, std::move(item))->get();
}

std::unique_ptr<TKvxAttachmentInfo> TKvxAttachmentInfoList::Extract(TKvxAttachmentInfo *item) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto &p) { return p.get() == item; });
    if (it == m_items.end()) return nullptr;
    // Moved out first; erasing alone would destroy the record.
    auto taken = std::move(*it);
    m_items.erase(it);
    return taken;
}
