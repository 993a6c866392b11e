#pragma once
// The first page of a PDF as a PNG image of a given width.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// PNG bytes of the first page, its document's largest page side mapped to
// `largura` (32 … 2048) pixels, or none: too small or over 25 MiB, not a
// PDF, unbounded page sizes, another render still running, or 12 s passed.
// Never fails.
base::Tarefa<std::optional<std::string>> primeiraPaginaPdf(std::string bytes, int largura = 1024);

} // namespace zerezi
