#pragma once
// Store entries for the store and installer tests.
#include <nlohmann/json.hpp>

namespace teste {

// A curation record that passes every approval rule, its pinned digest
// "sha256:" and 64 zeros; a test changes the key it is about.
nlohmann::ordered_json curadoriaAprovadaDaLoja();

} // namespace teste
