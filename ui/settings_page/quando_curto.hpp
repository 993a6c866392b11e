#pragma once
// "agora", "há 5 min", "há 2 h", "há 3 d": how long ago `quando` was.
#include <chrono>
#include <string>

namespace zerezi {

std::string quandoCurto(std::chrono::system_clock::time_point quando,
                        std::chrono::system_clock::time_point agora = std::chrono::system_clock::now());

} // namespace zerezi
