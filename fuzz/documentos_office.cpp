// A document attached or read by a tool, as bytes from anywhere: the first
// byte picks the reader (Word, PowerPoint, Excel, the PDF reader, or by the
// file's name). A reader may refuse the bytes with an exception for the
// model; it must not fall over.
#include <cstdint>
#include <exception>
#include <string>

#include "core/documentos/leitores_office.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "core/documentos/pdf_texto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(dados) + 1, n - 1);
  namespace d = zerezi::documentos;
  try {
    switch (dados[0] % 7) {
      case 0: d::_docx(bytes); break;
      case 1: d::_pptx(bytes); break;
      case 2: d::_xlsx(bytes); break;
      case 3: d::lerBytes(bytes, "anexo.xlsx"); break;
      case 4: d::lerBytes(bytes, "anexo.txt"); break;
      case 5: zerezi::PdfTexto::extrair(bytes); break;
      default: d::lerBytes(bytes, "anexo.pdf"); break;
    }
  } catch (const std::exception&) {
  }
  return 0;
}
