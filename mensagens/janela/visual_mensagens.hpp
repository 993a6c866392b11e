#pragma once
// The looks the messaging screens share.
#include <cstdint>
#include <string_view>

namespace zerezi::visual_mensagens {

// A contact's avatar colour (0xRRGGBB): the id's hash over a palette of 8.
std::uint32_t corDoContato(std::string_view id);

} // namespace zerezi::visual_mensagens
