#pragma once
// What tests of the listing's text file share.

#include "core/listing/textdevice.h"

#include <string>

namespace tovrik::test {

/// Saves under the one name it was given, over whatever is there.
class NamedPrompt : public SavePrompt
{
public:
    explicit NamedPrompt(std::string name) : m_name(std::move(name)) {}
    std::string askFileName() override { return m_name; }
    bool confirmOverwrite(const std::string &) override { return true; }
    void refuseName(const std::string &) override {}

private:
    std::string m_name;
};

} // namespace tovrik::test
