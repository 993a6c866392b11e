#pragma once
// Whether a shell command line only looks: searching, listing, reading,
// counting and git queries, joined in a pipeline or a sequence.
#include <string_view>

namespace zerezi::ComandoDeConsulta {

// False for an empty command, one that cannot be split, or any other command.
bool somenteLeitura(std::string_view comando);

} // namespace zerezi::ComandoDeConsulta
