#include "mensagens/atendente/atendimento_textos.hpp"

namespace zerezi {

namespace atendimento_textos_detalhe {

struct Linha {
  std::string_view pt, en, ja;
};
constexpr Linha kTextos[] = {
    {"SLA atrasado", "SLA overdue", "SLA超過"},
    {"Conversa adiada", "Conversation snoozed", "保留中の会話"},
    {"Conversa resolvida", "Conversation resolved", "解決済みの会話"},
};

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace atendimento_textos_detalhe

std::string textoAtendimento(std::string_view texto, std::string_view idioma) {
  using atendimento_textos_detalhe::kTextos;
  if (idioma == "en" || idioma == "ja")
    for (const auto& l : kTextos)
      if (l.pt == texto) return std::string(idioma == "en" ? l.en : l.ja);
  return std::string(texto);
}

std::optional<std::uint32_t> corDeEtiqueta(std::string_view cor) {
  if (cor.size() != 7 || cor[0] != '#') return std::nullopt;
  std::uint32_t r = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const int v = atendimento_textos_detalhe::valorHex(cor[i]);
    if (v < 0) return std::nullopt;
    r = (r << 4) | static_cast<std::uint32_t>(v);
  }
  return r;
}

} // namespace zerezi
