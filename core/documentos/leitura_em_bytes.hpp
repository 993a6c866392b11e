#pragma once
// Text out of a document's bytes, for attachments read before they are sent
// and for ler_arquivo.
#include <string>
#include <string_view>

#include "core/documentos/documentos.hpp"

namespace zerezi::documentos {

// Kinds whose bytes are their text (extension in lower case, no dot).
bool tipoDeTexto(const std::string& extensao);

// The text of a PDF, plain-text, Word, Excel or PowerPoint document, or the
// reason there is none: "o arquivo não tem texto dentro", "formato que o
// app não sabe ler", "o arquivo parece danificado", the old-Office reason or
// one of the PDF reader's.
// Blocking: run on a worker.
LeituraDoc lerBytes(const std::string& bytes, const std::string& nome);

// The steps the readers share.
// The line without the white space a trim takes off its end.
std::string_view semBrancoNoFim(std::string_view linha);
// No text when it is all white space, with the reason why.
LeituraDoc _fim(std::string texto);
// UTF-8, or Latin-1 when the bytes are not well-formed UTF-8; tidied.
std::string _comoTexto(std::string_view bytes);
// CR LF as LF, no trailing white space on a line, runs of empty lines as
// one, none at the start, the whole trimmed.
std::string _enxugar(std::string_view texto);

} // namespace zerezi::documentos
