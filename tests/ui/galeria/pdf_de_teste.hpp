#pragma once
// PDF files made on the spot with cairo, so no binary fixture is kept.
#include <string>

namespace teste {

// A PDF of `paginas` small pages, each with its number drawn.
std::string pdfDeTeste(int paginas);

} // namespace teste
