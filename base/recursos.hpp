#pragma once
// Files shipped beside the executable, under the bundle's assets folder.
#include <string>
#include <string_view>

namespace base {

// The bundle's assets folder: $ZEREZI_BUNDLE/assets when that is set (the
// tests run outside the bundle), else beside the running executable.
std::string pastaDosRecursos();

// A file under it, `relativo` as "dazudirs/catalogo.json".
std::string caminhoDoRecurso(std::string_view relativo);

} // namespace base
