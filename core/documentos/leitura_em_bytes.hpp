#pragma once
// Text out of a document's bytes, for attachments read before they are sent.
#include <string>

#include "core/documentos/documentos.hpp"

namespace zerezi::documentos {

// Kinds whose bytes are their text (extension in lower case, no dot).
bool tipoDeTexto(const std::string& extensao);

// The text of a plain-text document, or the reason there is none: "o arquivo
// não tem texto dentro", "formato que o app não sabe ler", "o arquivo parece
// danificado" or the old-Office reason. Blocking: run on a worker.
LeituraDoc lerBytes(const std::string& bytes, const std::string& nome);

} // namespace zerezi::documentos
