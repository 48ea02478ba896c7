#pragma once
// One attachment row held in memory, and the owning list of them.
#include <QDateTime>
#include <QIcon>
#include <QString>
#include <memory>
#include <vector>

class TKvxAttachmentInfo {
public:
    QString UniqueKey;
    QString FileName;
    qint64 Size = 0; // bytes; 64-bit, as files up to the size limit (2 GB) are accepted
    QDateTime DateAdded;
    QString Comments;
    QString AddedByFKey;
    QIcon Icon;
};

// Owns its records.
class TKvxAttachmentInfoList {
public:
    int Count() const { return int(m_items.size()); }
    TKvxAttachmentInfo *Add(std::unique_ptr<TKvxAttachmentInfo> item);
    TKvxAttachmentInfo *Add(const TKvxAttachmentInfo &item);
    TKvxAttachmentInfo *Insert(int index, std::unique_ptr<TKvxAttachmentInfo> item);
    // Takes the record out of the list; the caller owns it then.
    std::unique_ptr<TKvxAttachmentInfo> Extract(TKvxAttachmentInfo *item);
    TKvxAttachmentInfo *First() const { return m_items.empty() ? nullptr : m_items.front().get(); }
    TKvxAttachmentInfo *Last() const { return m_items.empty() ? nullptr : m_items.back().get(); }
    TKvxAttachmentInfo *Items(int index) const { return m_items.at(size_t(index)).get(); }
    void SetItems(int index, std::unique_ptr<TKvxAttachmentInfo> item) { m_items.at(size_t(index)) = std::move(item); }
    void Clear() { m_items.clear(); }

    // for (TKvxAttachmentInfo *info : list)
    class TKvxAttachmentListEnumerator {
    public:
        TKvxAttachmentListEnumerator(const TKvxAttachmentInfoList *list, int index) : m_list(list), m_index(index) {}
        TKvxAttachmentInfo *Current() const { return m_list->Items(m_index); }
        TKvxAttachmentInfo *operator*() const { return Current(); }
        TKvxAttachmentListEnumerator &operator++() {
            ++m_index;
            return *this;
        }
        bool operator!=(const TKvxAttachmentListEnumerator &o) const { return m_index != o.m_index; }

    private:
        const TKvxAttachmentInfoList *m_list;
        int m_index;
    };
    TKvxAttachmentListEnumerator begin() const { return {this, 0}; }
    TKvxAttachmentListEnumerator end() const { return {this, Count()}; }

private:
    std::vector<std::unique_ptr<TKvxAttachmentInfo>> m_items;
};
