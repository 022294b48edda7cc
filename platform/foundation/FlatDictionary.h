#pragma once

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// A map from text keys to values held as one vector of entries sorted by key: the members of
// std::map that the code base uses, with one allocation for all the entries instead of a node per
// entry. Lookups take any string_view. Unlike std::map, every insertion and erasure invalidates the
// iterators and references into it, and inserting in the middle moves the entries after it: build
// a large dictionary whose keys come in no order with fromUnsorted, which sorts once. Keys must not
// be changed through an iterator.
template <class T> class FlatDictionary {
  public:
    using key_type = std::string;
    using mapped_type = T;
    using value_type = std::pair<std::string, T>;
    using Entries = std::vector<value_type>;
    using size_type = std::size_t;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;

    FlatDictionary() = default;
    // Of repeated keys the first stays, as in std::map.
    FlatDictionary(std::initializer_list<value_type> entries) : entries_(entries) { sortAndKeep(Repeat::First); }

    // Entries in any order; of repeated keys the last stays. Linear when already sorted.
    static FlatDictionary fromUnsorted(Entries entries) {
        FlatDictionary dictionary;
        dictionary.entries_ = std::move(entries);
        dictionary.sortAndKeep(Repeat::Last);
        return dictionary;
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const_iterator cbegin() const { return entries_.cbegin(); }
    const_iterator cend() const { return entries_.cend(); }

    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    void reserve(size_type count) { entries_.reserve(count); }

    iterator lower_bound(std::string_view key) { return std::lower_bound(begin(), end(), key, KeyLess()); }
    const_iterator lower_bound(std::string_view key) const {
        return std::lower_bound(begin(), end(), key, KeyLess());
    }
    iterator find(std::string_view key) {
        auto it = lower_bound(key);
        return it != end() && it->first == key ? it : end();
    }
    const_iterator find(std::string_view key) const {
        auto it = lower_bound(key);
        return it != end() && it->first == key ? it : end();
    }
    bool contains(std::string_view key) const { return find(key) != end(); }
    size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }

    T& at(std::string_view key) { return const_cast<T&>(std::as_const(*this).at(key)); }
    const T& at(std::string_view key) const {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("FlatDictionary::at: no such key");
        return it->second;
    }

    // Inserts a default value when the key is missing.
    T& operator[](std::string_view key) { return try_emplace(key).first->second; }

    // Constructs the value from `args` only when the key is missing; `key` is anything a
    // std::string can be made of and a string_view be taken of.
    template <class Key, class... Args> std::pair<iterator, bool> try_emplace(Key&& key, Args&&... args) {
        const std::string_view view(key);
        auto it = lower_bound(view);
        if (it != end() && it->first == view) return {it, false};
        it = entries_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<Key>(key)),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        return {it, true};
    }
    template <class Key, class... Args> std::pair<iterator, bool> emplace(Key&& key, Args&&... args) {
        return try_emplace(std::forward<Key>(key), std::forward<Args>(args)...);
    }
    template <class Key, class Mapped> std::pair<iterator, bool> insert_or_assign(Key&& key, Mapped&& value) {
        auto [it, inserted] = try_emplace(std::forward<Key>(key), std::forward<Mapped>(value));
        if (!inserted) it->second = std::forward<Mapped>(value);
        return {it, inserted};
    }

    iterator erase(const_iterator at) { return entries_.erase(at); }
    size_type erase(std::string_view key) {
        auto it = find(key);
        if (it == end()) return 0;
        entries_.erase(it);
        return 1;
    }

    bool operator==(const FlatDictionary&) const = default;

  private:
    struct KeyLess {
        bool operator()(const value_type& entry, std::string_view key) const {
            return std::string_view(entry.first) < key;
        }
    };
    enum class Repeat { First, Last };

    void sortAndKeep(Repeat kept) {
        auto notBefore = [](const value_type& a, const value_type& b) { return !(a.first < b.first); };
        if (std::adjacent_find(entries_.begin(), entries_.end(), notBefore) == entries_.end()) return;
        // Stable, so that a run of equal keys keeps the order in which they came.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const value_type& a, const value_type& b) { return a.first < b.first; });
        auto out = entries_.begin();
        for (auto run = entries_.begin(); run != entries_.end();) {
            auto next = std::find_if(run + 1, entries_.end(),
                                     [&](const value_type& entry) { return entry.first != run->first; });
            auto& keep = kept == Repeat::First ? *run : *(next - 1);
            if (&*out != &keep) *out = std::move(keep);
            ++out;
            run = next;
        }
        entries_.erase(out, entries_.end());
    }

    Entries entries_;
};
