#pragma once
// What only the context's own units use: the OCR block of an image and the
// PDFs that travel as files.
#include <set>
#include <string>
#include <vector>

namespace zerezi {

class Message;

// The block that carries an image's OCR text; `posicao` counts from 1.
std::string textoDaImagemPorOcr(int posicao, const std::string& texto);

// The paths of the (at most 2) newest PDFs of the person up to 8 MiB.
std::set<std::string> pdfsQueViajamComoArquivo(const std::vector<Message>& mensagens);

} // namespace zerezi
