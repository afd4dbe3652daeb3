#pragma once
// The polling list: (node, register, requester) entries read cyclically in
// runs of consecutive registers.
#include <QtGlobal>
#include <vector>

struct t_scanlist {
    qint16 Node = 0;
    qint16 Address = 0;    // 1-based register address
    qint32 RequesterId = 0;
};

class TScanList {
public:
    // At most this many registers are read in one request of the cycle.
    static constexpr int MaxRun = 4;

    // Adds the entry where it keeps the registers of one requester on one
    // node in ascending order; duplicates are kept (each copy is read).
    void Add(qint16 node, qint16 address, int requesterId);
    // Removes the first equal entry; false when there is none.
    bool Remove(qint16 node, qint16 address, int requesterId);
    // 1-4: the entries from index on that form one run (same node and
    // requester, each address one above the one before).
    int CountScanRun(int index) const;

    int Count() const { return int(Entries.size()); }
    bool Empty() const { return Entries.empty(); }
    const t_scanlist& operator[](int index) const { return Entries[size_t(index)]; }

private:
    std::vector<t_scanlist> Entries;
};
