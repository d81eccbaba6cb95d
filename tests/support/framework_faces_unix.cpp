#include <stdexcept>

#include "tests/support/framework_faces.hpp"

namespace zan::testing {

std::vector<std::string> FrameworkFaces() { return {"called directly"}; }

void ShowFramework(const std::string& face) {
    if (face != FrameworkFaces().front()) throw std::invalid_argument("no framework face " + face);
}

}  // namespace zan::testing
