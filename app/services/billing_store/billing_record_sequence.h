#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// The records of one list of the store, in list order, in one run of memory
// (so a std::span can borrow them), never changed once the list is built.
//
// Lists grow at their head: a new bill, return, log or payment goes first.
// Copying a year of bills for every sale would cost more than the sale's own
// commit, so a list keeps room before its first record, and a list made by
// putting records before it (`withPrepended`) writes them into that room and
// shares every slot after them. The cells a list reads are never written
// again; only the room before the earliest list of the run is handed out,
// once, to whichever list claims it first. A second list built on the same
// list finds the room taken and copies, as does a list with no room left,
// which then keeps as much room as it holds records, so copies stay rare.
template <class Record>
class BillingRecordSequence
{
public:
    using value_type = Record;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const Record&;
    using const_reference = const Record&;
    using pointer = const Record*;
    using const_pointer = const Record*;
    using iterator = const Record*;
    using const_iterator = const Record*;
    using reverse_iterator = std::reverse_iterator<const_iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    BillingRecordSequence() = default;

    // `records` in their order, with `room` free cells before the first.
    explicit BillingRecordSequence(std::vector<Record> records, std::size_t room = 0)
    {
        if (room == 0) {
            run_ = std::make_shared<Run>(std::move(records), 0);
        } else {
            std::vector<Record> cells;
            cells.reserve(room + records.size());
            cells.resize(room);
            cells.insert(cells.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
            run_ = std::make_shared<Run>(std::move(cells), room);
        }
        size_ = run_->cells.size() - room;
        first_ = run_->cells.data() + room;
    }

    // `first`, then every record of this list. Shares this list's cells when
    // the room before them is still free.
    BillingRecordSequence withPrepended(std::vector<Record> first) const
    {
        const std::size_t count = first.size();
        if (count == 0)
            return *this;
        if (run_ && first_) {
            std::size_t free = std::size_t(first_ - run_->cells.data());
            // Only the list that begins where the free room ends may claim it.
            if (free >= count && run_->freeRoom.compare_exchange_strong(free, free - count)) {
                Record* slot = run_->cells.data() + (free - count);
                for (Record& record : first)
                    *slot++ = std::move(record);
                BillingRecordSequence grown;
                grown.run_ = run_;
                grown.first_ = first_ - count;
                grown.size_ = size_ + count;
                return grown;
            }
        }
        std::vector<Record> records;
        records.reserve(count + size_);
        records.insert(records.end(), std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
        records.insert(records.end(), begin(), end());
        const std::size_t room = records.size() + kLeastRoom;
        return BillingRecordSequence(std::move(records), room);
    }

    const Record* data() const noexcept { return first_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    const_iterator begin() const noexcept { return first_; }
    const_iterator end() const noexcept { return first_ + size_; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    const Record& operator[](std::size_t index) const { return first_[index]; }
    const Record& at(std::size_t index) const
    {
        if (index >= size_)
            throw std::out_of_range("record list position out of range");
        return first_[index];
    }
    const Record& front() const { return first_[0]; }
    const Record& back() const { return first_[size_ - 1]; }

    std::vector<Record> toVector() const { return std::vector<Record>(begin(), end()); }

    friend bool operator==(const BillingRecordSequence& a, const BillingRecordSequence& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const BillingRecordSequence& a, const std::vector<Record>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Room kept by a copy beyond its length, so that short lists too take a
    // few records before copying again.
    static constexpr std::size_t kLeastRoom = 16;

    struct Run
    {
        Run(std::vector<Record> allCells, std::size_t room) : cells(std::move(allCells)), freeRoom(room) {}

        // Never resized, so the lists' pointers into it stay valid.
        std::vector<Record> cells;
        // Slots before the earliest list's first record, not yet claimed.
        std::atomic<std::size_t> freeRoom;
    };

    std::shared_ptr<Run> run_;
    const Record* first_ = nullptr;
    std::size_t size_ = 0;
};
