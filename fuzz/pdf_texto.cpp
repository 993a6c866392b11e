// A PDF attached, opened by a tool or shown in a viewer, as bytes from
// anywhere. The reader may give a reason or refuse the bytes with an
// exception (a cap passed, a number too long); it must not fall over, and
// what it reads out is always well-formed UTF-8.
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "core/documentos/pdf_texto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const std::string_view bytes(reinterpret_cast<const char*>(dados), n);
  try {
    const zerezi::ResultadoPdf r = zerezi::PdfTexto::extrair(bytes);
    if (r.erro && !r.texto.empty()) std::abort();
    if (!g_utf8_validate(r.texto.data(), static_cast<gssize>(r.texto.size()), nullptr)) std::abort();
  } catch (const std::exception&) {
  }
  return 0;
}
