#pragma once

// A record text that takes few distinct values across a whole store (units,
// categories, KOT types, HSN codes, tax categories, a bill's status, staff
// names...). Each distinct value is held once, for the life of the process,
// in a pool shared by all threads; a record keeps one pointer to it. A year of
// bills holds millions of such fields and only a few hundred values, so this
// keeps the loaded store small.
//
// It reads like a `const std::string`: it converts to `const std::string&`
// and `std::string_view`, compares with strings, views and literals, and is
// assigned from any of them.

#include <compare>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// A text known when the program is built, given as a template argument.
template <std::size_t N>
struct BillingTextConstant
{
    consteval BillingTextConstant(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            chars[i] = text[i];
    }
    constexpr std::string_view view() const { return {chars, N - 1}; }

    char chars[N];
};

class BillingSharedText
{
public:
    // The empty text.
    BillingSharedText() noexcept;
    BillingSharedText(std::string_view text) : text_(&pooled(text)) {}
    BillingSharedText(const std::string& text) : text_(&pooled(text)) {}
    BillingSharedText(const char* text) : text_(&pooled(text)) {}

    const std::string& str() const noexcept { return *text_; }
    operator const std::string&() const noexcept { return *text_; }
    operator std::string_view() const noexcept { return *text_; }

    bool empty() const noexcept { return text_->empty(); }
    std::size_t size() const noexcept { return text_->size(); }
    std::size_t length() const noexcept { return text_->size(); }
    const char* data() const noexcept { return text_->data(); }
    const char* c_str() const noexcept { return text_->c_str(); }

    // Equal texts are the same pool entry, so two shared texts compare by
    // their pointers.
    friend bool operator==(const BillingSharedText& a, const BillingSharedText& b) noexcept
    {
        return a.text_ == b.text_;
    }
    friend bool operator==(const BillingSharedText& a, std::string_view b) noexcept { return *a.text_ == b; }
    friend bool operator==(const BillingSharedText& a, const std::string& b) noexcept { return *a.text_ == b; }
    friend bool operator==(const BillingSharedText& a, const char* b) noexcept { return *a.text_ == b; }

    friend std::strong_ordering operator<=>(const BillingSharedText& a, const BillingSharedText& b) noexcept
    {
        return std::string_view(*a.text_) <=> std::string_view(*b.text_);
    }
    friend std::strong_ordering operator<=>(const BillingSharedText& a, std::string_view b) noexcept
    {
        return std::string_view(*a.text_) <=> b;
    }
    friend std::strong_ordering operator<=>(const BillingSharedText& a, const std::string& b) noexcept
    {
        return std::string_view(*a.text_) <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const BillingSharedText& a, const char* b) noexcept
    {
        return std::string_view(*a.text_) <=> std::string_view(b);
    }

    friend std::string operator+(const BillingSharedText& a, std::string_view b) { return concat(*a.text_, b); }
    friend std::string operator+(const BillingSharedText& a, const std::string& b) { return concat(*a.text_, b); }
    friend std::string operator+(const BillingSharedText& a, const char* b) { return concat(*a.text_, b); }
    friend std::string operator+(std::string_view a, const BillingSharedText& b) { return concat(a, *b.text_); }
    friend std::string operator+(const std::string& a, const BillingSharedText& b) { return concat(a, *b.text_); }
    friend std::string operator+(const char* a, const BillingSharedText& b) { return concat(a, *b.text_); }

    friend std::ostream& operator<<(std::ostream& stream, const BillingSharedText& text);

    // Written to JSON as its string.
    template <class Json>
    friend void to_json(Json& json, const BillingSharedText& text)
    {
        json = *text.text_;
    }

    // The shared text of a constant, looked up once for the program: records
    // take their defaults this way, as a load makes millions of records and
    // a lookup each time cost more than the copy.
    template <BillingTextConstant Text>
    static BillingSharedText constant()
    {
        static const BillingSharedText text(Text.view());
        return text;
    }

    // How many distinct texts the pool holds.
    static std::size_t pooledCount();

private:
    // The pool's entry for `text`, added when new. Never freed.
    static const std::string& pooled(std::string_view text);
    static std::string concat(std::string_view a, std::string_view b);

    const std::string* text_;
};

template <>
struct std::hash<BillingSharedText>
{
    std::size_t operator()(const BillingSharedText& text) const noexcept
    {
        return std::hash<std::string_view>()(text);
    }
};
