#include "model/ZKArrayMerge.h"

#include <limits>
#include <utility>

namespace ZKArrayMerge {
namespace {

// Positions in the lists and the output, as narrow as the keys: the tables over every key are
// half the size to clear and to walk.
using Pos = std::uint32_t;
constexpr Pos None = std::numeric_limits<Pos>::max();
using Keys = std::vector<std::uint32_t>;

std::vector<Element> wholeList(const Keys& list, Source source) {
    std::vector<Element> elements(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        elements[i] = {source, i};
    return elements;
}

std::vector<std::uint8_t> presence(const Keys& list, std::size_t keyCount) {
    std::vector<std::uint8_t> present(keyCount, 0);
    for (std::uint32_t key : list)
        present[key] = 1;
    return present;
}

// The output list: a doubly linked list over a vector, so elements go in before or after any
// element in constant time.
class OutList {
  public:
    explicit OutList(std::size_t keyCount) : firstOfKey_(keyCount, None) { nodes_.reserve(keyCount); }

    void append(Element element, std::uint32_t key) { link(element, key, tail_, None); }
    void insertBefore(Pos node, Element element, std::uint32_t key) {
        link(element, key, nodes_[node].prev, node);
    }
    void insertAfter(Pos node, Element element, std::uint32_t key) {
        link(element, key, node, nodes_[node].next);
    }
    // The first node placed with that key; None when the key has no place yet.
    Pos nodeOfKey(std::uint32_t key) const { return firstOfKey_[key]; }
    bool holds(std::uint32_t key) const { return firstOfKey_[key] != None; }

    std::vector<Element> elements() const {
        std::vector<Element> out;
        out.reserve(nodes_.size());
        for (Pos n = head_; n != None; n = nodes_[n].next)
            out.push_back(nodes_[n].element);
        return out;
    }

  private:
    struct Node {
        Element element;
        Pos prev, next;
    };
    void link(Element element, std::uint32_t key, Pos prev, Pos next) {
        const auto node = Pos(nodes_.size());
        nodes_.push_back({element, prev, next});
        (prev == None ? head_ : nodes_[prev].next) = node;
        (next == None ? tail_ : nodes_[next].prev) = node;
        if (firstOfKey_[key] == None) firstOfKey_[key] = node;
    }

    std::vector<Node> nodes_;
    std::vector<Pos> firstOfKey_;
    Pos head_ = None, tail_ = None;
};

// Positions 0 … n − 1 of a list, each present or not; answers the first present position at or
// after a given one (n when none). Positions are only ever removed: path compression keeps every
// answer nearly constant in time.
class NextPresent {
  public:
    explicit NextPresent(Pos n) : next_(n + 1) {
        for (Pos p = 0; p <= n; ++p)
            next_[p] = p;
    }
    void remove(Pos p) { next_[p] = p + 1; }
    Pos find(Pos p) {
        Pos root = p;
        while (next_[root] != root)
            root = next_[root];
        while (next_[p] != root)
            p = std::exchange(next_[p], root);
        return root;
    }

  private:
    std::vector<Pos> next_;
};

struct Anchor {
    Pos position = None; // in the placing list
    bool after = false;  // found by a backward step: the element goes after it
};

// For each element still to place (in order), its anchor in the placing list: the nearest
// following position whose element has a place by then, or, for the placing list's last element,
// the nearest preceding one (never position 0). `enter[key]` is the step at which a key gets its
// place (0: before the first step; None: never), so the anchors are found offline, latest step
// first, while positions leave the set of placed ones.
std::vector<Anchor> findAnchors(const Keys& placing, const std::vector<std::uint32_t>& pendingKeys,
                                const std::vector<Pos>& enter, std::size_t keyCount) {
    const auto n = Pos(placing.size()), steps = Pos(pendingKeys.size());
    std::vector<Pos> firstPosition(keyCount, None);
    for (Pos p = n; p-- > 0;)
        firstPosition[placing[p]] = p;

    // Positions by the step at which they get placed (counting sort).
    std::vector<Pos> start(steps + 2, 0);
    for (std::uint32_t key : placing)
        if (enter[key] != None && enter[key] > 0) ++start[enter[key] + 1];
    for (std::size_t t = 1; t < start.size(); ++t)
        start[t] += start[t - 1];
    std::vector<Pos> byStep(start.back());
    std::vector<Pos> fill(start.begin(), start.end() - 1);
    for (Pos p = 0; p < n; ++p)
        if (enter[placing[p]] != None && enter[placing[p]] > 0) byStep[fill[enter[placing[p]]]++] = p;

    NextPresent placed(n);
    for (Pos p = 0; p < n; ++p)
        if (enter[placing[p]] == None) placed.remove(p);

    std::vector<Anchor> anchors(steps);
    for (Pos t = steps; t >= 1; --t) {
        for (Pos k = start[t]; k < start[t + 1]; ++k)
            placed.remove(byStep[k]); // placed at step t or later: no anchor for step t
        const Pos i = firstPosition[pendingKeys[t - 1]];
        if (i == None) continue;
        if (n > 1 && i == n - 1) {
            // Rare (one element at most) and a plain scan.
            for (Pos p = i - 1; p >= 1; --p)
                if (enter[placing[p]] < t) {
                    anchors[t - 1] = {p, true};
                    break;
                }
            continue;
        }
        const Pos q = placed.find(i + 1);
        if (q < n) anchors[t - 1] = {q, false};
    }
    return anchors;
}

} // namespace

std::vector<std::size_t> firstPlaces(const std::vector<std::uint32_t>& numbers, std::size_t count) {
    std::vector<std::size_t> first(count);
    for (std::size_t i = numbers.size(); i-- > 0;)
        first[numbers[i]] = i;
    return first;
}

std::vector<Element> mergeKeyLists(const Keys& current, const Keys& modified, const Keys& base,
                                   std::size_t keyCount, ZKTreeItemMergeOption option) {
    if (base == modified) return wholeList(current, Source::Current);
    if (base == current) return wholeList(modified, Source::Modified);
    if (modified == current) return wholeList(current, Source::Current);

    const auto inCurrent = presence(current, keyCount), inModified = presence(modified, keyCount),
               inBase = presence(base, keyCount);

    // The working list: what neither side removed, then what each side added.
    std::vector<Element> working;
    std::vector<std::uint32_t> workingKeys;
    working.reserve(keyCount);
    workingKeys.reserve(keyCount);
    std::vector<std::uint8_t> inWorking(keyCount, 0);
    auto addWorking = [&](Source source, std::size_t index, std::uint32_t key) {
        working.push_back({source, index});
        workingKeys.push_back(key);
        inWorking[key] = 1;
    };
    for (std::size_t i = 0; i < base.size(); ++i)
        if (inCurrent[base[i]] && inModified[base[i]]) addWorking(Source::Base, i, base[i]);
    for (std::size_t i = 0; i < current.size(); ++i)
        if (!inBase[current[i]] && !inWorking[current[i]]) addWorking(Source::Current, i, current[i]);
    for (std::size_t i = 0; i < modified.size(); ++i)
        if (!inBase[modified[i]] && !inWorking[modified[i]]) addWorking(Source::Modified, i, modified[i]);

    const Keys* leading = nullptr;
    const Keys* placing = nullptr;
    Source leadingSource = Source::Current;
    switch (option) {
    case ZKTreeItemMergeOption::KeepLocal:
        leading = &current, placing = &modified;
        break;
    case ZKTreeItemMergeOption::TakeVersion:
        leading = &modified, placing = &current, leadingSource = Source::Modified;
        break;
    case ZKTreeItemMergeOption::TakeBase:
        leading = &base, placing = &modified, leadingSource = Source::Base;
        break;
    default:
        break;
    }

    // Each working position, chained to the next one with the same key.
    std::vector<Pos> firstLive(keyCount, None), lastOfKey(keyCount, None), nextSame(working.size(), None);
    for (Pos w = 0; w < working.size(); ++w) {
        const std::uint32_t key = workingKeys[w];
        (lastOfKey[key] == None ? firstLive[key] : nextSame[lastOfKey[key]]) = w;
        lastOfKey[key] = w;
    }

    // The leading list's surviving elements, in its order, each taking one working match.
    OutList out(keyCount);
    std::vector<std::uint8_t> taken(working.size(), 0);
    if (leading) {
        for (std::size_t i = 0; i < leading->size(); ++i) {
            const std::uint32_t key = (*leading)[i];
            const Pos w = firstLive[key];
            if (w == None) continue;
            taken[w] = 1;
            firstLive[key] = nextSame[w];
            out.append({leadingSource, i}, key);
        }
    }

    // The rest, in working order, placed by their neighbours in the placing list.
    std::vector<Pos> pending;
    std::vector<std::uint32_t> pendingKeys;
    for (Pos w = 0; w < working.size(); ++w)
        if (!taken[w]) pending.push_back(w), pendingKeys.push_back(workingKeys[w]);
    std::vector<Pos> enter(keyCount, None);
    for (std::uint32_t key = 0; key < keyCount; ++key)
        if (out.holds(key)) enter[key] = 0;
    for (Pos t = 1; t <= pendingKeys.size(); ++t)
        if (enter[pendingKeys[t - 1]] == None) enter[pendingKeys[t - 1]] = t;
    const std::vector<Anchor> anchors =
        placing ? findAnchors(*placing, pendingKeys, enter, keyCount) : std::vector<Anchor>(pending.size());

    for (std::size_t t = 0; t < pending.size(); ++t) {
        const Element element = working[pending[t]];
        const std::uint32_t key = pendingKeys[t];
        if (anchors[t].position == None) {
            out.append(element, key);
            continue;
        }
        const Pos node = out.nodeOfKey((*placing)[anchors[t].position]);
        if (anchors[t].after)
            out.insertAfter(node, element, key);
        else
            out.insertBefore(node, element, key);
    }
    return out.elements();
}

} // namespace ZKArrayMerge
