// What the interruption handler of each system reads (interruption.cpp):
// the temporary files and the width of the line, kept where a handler may
// look without allocating.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace host::interruption {

const std::vector<std::filesystem::path>& Temporaries();
std::size_t LineWidth();

}  // namespace host::interruption
