#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <stdexcept>
#include <tuple>
#include <utility>

// A map that keeps its entries in the order their keys were first put in:
// a new key goes to the end, assigning to a present key keeps its place, and
// erasing closes the gap. It offers the part of std::map's interface the
// program uses, with the same iterator and reference stability (entries live
// in list nodes). Lookups walk the entries, which suits the small maps it is
// meant for.
template <typename Key, typename Value>
class InsertionOrderedMap
{
    using Entries = std::list<std::pair<const Key, Value>>;

public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = typename Entries::value_type;
    using size_type = std::size_t;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;

    InsertionOrderedMap() = default;
    InsertionOrderedMap(const InsertionOrderedMap&) = default;
    InsertionOrderedMap(InsertionOrderedMap&&) noexcept = default;
    // Keys are const in their nodes, so assignment builds the copy anew
    // rather than assigning entry by entry.
    InsertionOrderedMap& operator=(const InsertionOrderedMap& other)
    {
        if (this != &other)
            entries_ = Entries(other.entries_);
        return *this;
    }
    InsertionOrderedMap& operator=(InsertionOrderedMap&&) noexcept = default;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const_iterator cbegin() const { return entries_.cbegin(); }
    const_iterator cend() const { return entries_.cend(); }

    bool empty() const { return entries_.empty(); }
    size_type size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

    iterator find(const Key& key)
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key)
                return it;
        return entries_.end();
    }
    const_iterator find(const Key& key) const
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key)
                return it;
        return entries_.end();
    }
    bool contains(const Key& key) const { return find(key) != end(); }
    size_type count(const Key& key) const { return contains(key) ? 1 : 0; }

    Value& at(const Key& key)
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("InsertionOrderedMap::at: no such key");
        return it->second;
    }
    const Value& at(const Key& key) const
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("InsertionOrderedMap::at: no such key");
        return it->second;
    }

    // A present key keeps its entry untouched; a new one is put at the end.
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args)
    {
        if (const auto it = find(key); it != end())
            return {it, false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        return {std::prev(entries_.end()), true};
    }
    template <typename... Args>
    std::pair<iterator, bool> emplace(const Key& key, Args&&... args)
    {
        return try_emplace(key, std::forward<Args>(args)...);
    }
    // A present key takes the value in its place; a new one goes to the end.
    template <typename V>
    std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value)
    {
        if (const auto it = find(key); it != end()) {
            it->second = std::forward<V>(value);
            return {it, false};
        }
        entries_.emplace_back(key, std::forward<V>(value));
        return {std::prev(entries_.end()), true};
    }

    iterator erase(iterator position) { return entries_.erase(position); }
    iterator erase(const_iterator position) { return entries_.erase(position); }
    size_type erase(const Key& key)
    {
        const auto it = find(key);
        if (it == end())
            return 0;
        entries_.erase(it);
        return 1;
    }

private:
    Entries entries_;
};
