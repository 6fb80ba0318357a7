#pragma once
// The procedure table: one entry per section of the analysed file.

#include "core/text/encoding.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

struct OptionSettings;

/// One section of a source file, as its table gives it: views of CP932 bytes that stay valid
/// while that table is neither changed nor destroyed.
struct ProcEntry
{
    std::string_view Kind;   ///< declaration prefix with its trailing space; empty for pseudo-entries
    std::string_view Name;   ///< up to the first "(", not trimmed; or a pseudo-entry name
    std::string_view Params; ///< from the first "(" to the end of the header line

    bool operator==(const ProcEntry &) const = default;
};

/// The entries in list order. The table owns one buffer with the bytes of every entry; an
/// entry costs 16 bytes besides its own bytes, since a module of short headers has millions.
/// Every kind is shown padded to kindWidth, which the table keeps once: a 32,000-character
/// prefix then costs its length once, not once per entry.
class ProcTable
{
public:
    class const_iterator
    {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag; // entries are made, not referred to
        using value_type = ProcEntry;
        using reference = ProcEntry;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;
        ProcEntry operator*() const { return (*m_table)[m_index]; }
        ProcEntry operator[](difference_type n) const { return (*m_table)[m_index + n]; }
        const_iterator &operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { auto old = *this; ++m_index; return old; }
        const_iterator &operator--() { --m_index; return *this; }
        const_iterator operator--(int) { auto old = *this; --m_index; return old; }
        const_iterator &operator+=(difference_type n) { m_index += n; return *this; }
        const_iterator &operator-=(difference_type n) { m_index -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        bool operator==(const const_iterator &o) const { return m_index == o.m_index; }
        bool operator<(const const_iterator &o) const { return m_index < o.m_index; }
        bool operator>(const const_iterator &o) const { return m_index > o.m_index; }
        bool operator<=(const const_iterator &o) const { return m_index <= o.m_index; }
        bool operator>=(const const_iterator &o) const { return m_index >= o.m_index; }

    private:
        friend class ProcTable;
        const_iterator(const ProcTable *table, std::size_t index) : m_table(table), m_index(index) {}
        const ProcTable *m_table = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = ProcEntry;
    using size_type = std::size_t;

    ProcTable() = default;
    ProcTable(std::initializer_list<ProcEntry> entries);

    std::size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }
    ProcEntry operator[](std::size_t i) const;
    ProcEntry front() const { return (*this)[0]; }
    ProcEntry back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    /// Adds an entry; its bytes are copied into the table's buffer.
    void push_back(const ProcEntry &entry);
    /// Adds the header line split where the name and the parameters start (byte indexes).
    void pushHeader(std::string_view line, std::size_t nameAt, std::size_t paramsAt);

    void reserve(std::size_t entries, std::size_t bytes = 0);
    std::size_t capacity() const { return m_slots.capacity(); }
    std::size_t byteCapacity() const { return m_bytes.capacity(); }
    std::size_t byteSize() const { return m_bytes.size(); }
    void clear();
    void assign(std::size_t count, const ProcEntry &entry);
    void shrink_to_fit();

    /// Same entries in the same order; kindWidth is the list's, not the entries'.
    bool operator==(const ProcTable &other) const;

    std::size_t kindWidth = 0; ///< characters
    /// The encoding of the file the entries come from: their bytes are that file's.
    Encoding encoding = Encoding::Cp932;

private:
    friend void SortProcTable(ProcTable &table);

    /// Where an entry's bytes lie in m_bytes: Kind, Name and Params one after another. A file
    /// holds at most 1 GB, so 32 bits reach every byte.
    struct Slot
    {
        std::uint32_t at = 0;
        std::uint32_t kind = 0;
        std::uint32_t name = 0;
        std::uint32_t params = 0;
    };
    void append(std::string_view kind, std::string_view name, std::string_view params);

    std::vector<char> m_bytes;
    std::vector<Slot> m_slots;
};

inline constexpr std::string_view kObjectDefinitionName = "[[ Oblect Definition ]]";
inline constexpr std::string_view kDeclareSectionName = "<<  Declare Section  >>";

/// One of the two entries that stand for no procedure. The whole (trimmed) name counts: a
/// procedure may itself be called "[Select]".
inline bool isPseudoEntryName(std::string_view trimmedName)
{
    return trimmedName == kObjectDefinitionName || trimmedName == kDeclareSectionName;
}

/// Case-insensitive name order: ASCII letters are folded to lower case, then the CP932
/// bytes compare as unsigned values. "<" and "[" stand below the lower-case letters, so
/// the two pseudo-entries sort before every name that begins with a letter or "_", the
/// declarations entry first. Returns <0, 0 or >0.
int compareNamesNoCase(std::string_view a, std::string_view b);

/// Stable sort by Name (the exchange sort keeps equal names in file order).
void SortProcTable(ProcTable &table);

/// Kinds longer than this stand out rather than widen every line: real prefixes take at most
/// 25 characters, and one made of a 32,000-character word must not make each line of a list
/// (on screen, on paper, on stdout) that long.
inline constexpr std::size_t kAlignedKindLimit = 64;

/// Sets the table's kindWidth to its longest Kind (of those within kAlignedKindLimit), so
/// that every name lines up.
void AlignKinds(ProcTable &table);

/// The Kind as the list shows it: padded with spaces to width; a blank Kind stays as it is.
std::string alignedKind(const ProcEntry &entry, std::size_t width);

/// The aligned Kind (withKind) + Name + Params (withParams): the line of the list window,
/// the list print and the command-line lister.
std::string ProcDisplayLine(const ProcEntry &entry, std::size_t kindWidth, bool withKind = true,
                            bool withParams = true);

/// The same as the Header and Paramator options ask for.
std::string ProcDisplayLine(const ProcEntry &entry, std::size_t kindWidth,
                            const OptionSettings &options);

/// The list's caption: "path - N Line (Comment: M)".
std::string ListCaption(std::string_view path, std::int32_t lines, std::int32_t comments);

} // namespace tovrik
