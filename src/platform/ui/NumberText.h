// Numbers as log lines show them: as short as they can be ("0", "2.5", "1e+09", "nan").
#pragma once

#include <sstream>
#include <string>

namespace quodra {

inline std::string NumberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace quodra
