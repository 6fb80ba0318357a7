#pragma once
// Running the lister in-process and keeping what it wrote.

#include "cli/lister.h"

#include <sstream>
#include <string>
#include <vector>

namespace tovrik::test {

struct ListerOutcome
{
    int status = -1;
    std::string out;
    std::string err;
};

inline ListerOutcome runListerArgs(const std::vector<std::string> &args)
{
    std::ostringstream out;
    std::ostringstream err;
    ListerOutcome r;
    r.status = runLister(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

} // namespace tovrik::test
