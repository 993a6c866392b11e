#pragma once
// What the document viewer shows of an attached document: the text the AI
// received from it, or nothing when it had none.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {
class ContentPart;
}

namespace zerezi::galeria {

// "PDF", "Word", "Excel", "PowerPoint", "CSV", else the extension in
// capitals ("" without one).
std::string rotuloDoDocumento(const std::string& nome);
// The line under the title: label, " · ", size.
std::string subtituloDoDocumento(const ContentPart& parte);
// The document's text: nothing when it was never read on attaching;
// otherwise the saved extraction beside the file, or a new read of the file
// when that is missing. Blank text counts as nothing.
base::Tarefa<std::optional<std::string>> textoDoDocumento(ContentPart parte);

} // namespace zerezi::galeria
