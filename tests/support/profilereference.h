#pragma once
// The settings file as a second reader sees it: SimpleIni, set up as profile files are read
// (a repeated key reads as its first value, no quotes, no multi-line values). Tests and the
// fuzz target hold the program's own reader against it.

#include "core/settings/settingsfile.h"

// No character conversion: bytes in, bytes out. Debian's header keeps the template bodies
// behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrik::test {

/// Every value of every key, under names folded to lower case.
using ProfileView = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

inline std::string foldedName(std::string_view name)
{
    std::string s(name);
    for (char &c : s)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

inline void loadReference(CSimpleIniA &ini, std::string_view text)
{
    ini.SetUnicode(false);
    ini.SetMultiKey(true);
    ini.SetMultiLine(false);
    ini.SetQuotes(false);
    ini.LoadData(text.data(), text.size());
}

/// SimpleIni's view. The keys below a header without its "]" land in a section whose name
/// runs on past the line's end, which no name can reach: those are left out.
inline ProfileView referenceView(std::string_view text)
{
    CSimpleIniA ini;
    loadReference(ini, text);
    ProfileView view;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto &section : sections) {
        if (std::string_view(section.pItem).find_first_of("\r\n") != std::string_view::npos)
            continue;
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto &key : keys) {
            CSimpleIniA::TNamesDepend values;
            ini.GetAllValues(section.pItem, key.pItem, values);
            values.sort(CSimpleIniA::Entry::LoadOrder());
            auto &list = view[{foldedName(section.pItem), foldedName(key.pItem)}];
            for (const auto &v : values)
                list.emplace_back(v.pItem);
        }
    }
    return view;
}

/// The program's own view, in the same shape.
inline ProfileView programView(std::string_view text)
{
    ProfileView view;
    for (const ProfileEntry &e : readProfile(text))
        view[{foldedName(e.section), foldedName(e.key)}].emplace_back(e.value);
    return view;
}

} // namespace tovrik::test
