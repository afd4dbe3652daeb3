#include "ScanList.h"

void TScanList::Add(qint16 node, qint16 address, int requesterId)
{
    const t_scanlist entry{node, address, requesterId};
    // Among the entries that were there before: from the first whose node is
    // not below the new one, the first of the same requester that has a lower
    // node or an address not below the new one takes the new entry in front.
    size_t at = 0;
    while (at < Entries.size() && Entries[at].Node < node)
        ++at;
    for (; at < Entries.size(); ++at) {
        const t_scanlist& e = Entries[at];
        if (e.RequesterId == requesterId && (e.Node < node || e.Address >= address))
            break;
    }
    Entries.insert(Entries.begin() + std::ptrdiff_t(at), entry);
}

bool TScanList::Remove(qint16 node, qint16 address, int requesterId)
{
    for (auto it = Entries.begin(); it != Entries.end(); ++it) {
        if (it->Node == node && it->Address == address && it->RequesterId == requesterId) {
            Entries.erase(it);
            return true;
        }
    }
    return false;
}

int TScanList::CountScanRun(int index) const
{
    int n = 1;
    size_t k = size_t(index);
    while (k + 1 < Entries.size() && n < MaxRun) {
        const t_scanlist& here = Entries[k];
        const t_scanlist& next = Entries[k + 1];
        if (next.Address != qint16(here.Address + 1) || next.Node != here.Node || next.RequesterId != here.RequesterId)
            break;
        ++n;
        ++k;
    }
    return n;
}
