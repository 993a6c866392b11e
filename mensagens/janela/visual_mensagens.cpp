#include "mensagens/janela/visual_mensagens.hpp"

#include <glib.h>

#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"

namespace zerezi::visual_mensagens {

std::uint32_t corDoContato(std::string_view chave) {
  static constexpr std::uint32_t kPaleta[8] = {0x128C7E, 0x2563EB, 0x7C3AED, 0xDB2777,
                                               0xD97706, 0x059669, 0x0891B2, 0x4F46E5};
  // Over UTF-16 units, so a name gets the same colour the other apps give it.
  std::uint64_t h = 0;
  glong n = 0;
  gunichar2* u = g_utf8_to_utf16(chave.data(), static_cast<glong>(chave.size()), nullptr, &n, nullptr);
  if (u) {
    for (glong i = 0; i < n; ++i) h = (h * 31 + u[i]) % 2147483648ull;
    g_free(u);
  } else {
    for (unsigned char c : chave) h = (h * 31 + c) % 2147483648ull;
  }
  return kPaleta[h % 8];
}

void avisarMensagens(GtkWidget* contexto, const std::string& texto) {
  if (!contexto) return;
  try {
    esconderAvisos(contexto);
    AvisoNoTopo aviso;
    aviso.texto = texto;
    avisarNoTopo(contexto, std::move(aviso));
  } catch (...) {
  }
}

} // namespace zerezi::visual_mensagens
