#include "app/sugestoes/sugestoes_de_chat.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "base/texto.hpp"
#include "core/ferramentas/conversa/conversa_ferramentas.hpp"

namespace zerezi {
namespace {

std::string chaveDoTitulo(const std::string& titulo) {
  std::string aparado = base::aparar(titulo);
  gchar* baixo = g_utf8_strdown(aparado.c_str(), static_cast<gssize>(aparado.size()));
  std::string r = baixo ? baixo : aparado;
  g_free(baixo);
  return r;
}

} // namespace

SugestaoDeChat SugestaoDeChat::nova(std::string origem, std::string titulo, std::string texto, std::string motivo,
                                    std::string projeto) {
  // Two proposals within one microsecond still get different ids.
  static std::int64_t ultimo = 0;
  auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  ultimo = std::max<std::int64_t>(agora, ultimo + 1);
  return {"sug-" + std::to_string(ultimo), std::move(origem), std::move(titulo), std::move(texto), std::move(motivo),
          std::move(projeto)};
}

SugestoesDeChat& SugestoesDeChat::instance() {
  static SugestoesDeChat s;
  return s;
}

SugestaoDeChat SugestoesDeChat::registrar(SugestaoDeChat sugestao) {
  auto& lista = porOrigem_[sugestao.origem];
  auto chave = chaveDoTitulo(sugestao.titulo);
  auto igual = std::find_if(lista.begin(), lista.end(),
                            [&](const SugestaoDeChat& s) { return chaveDoTitulo(s.titulo) == chave; });
  if (igual != lista.end()) {
    *igual = sugestao;
  } else {
    lista.push_back(sugestao);
    while (lista.size() > kMaximoPorConversa) lista.erase(lista.begin());
  }
  notifyListeners();
  return sugestao;
}

std::vector<SugestaoDeChat> SugestoesDeChat::de(const std::string& origem) const {
  auto it = porOrigem_.find(origem);
  return it == porOrigem_.end() ? std::vector<SugestaoDeChat>{} : it->second;
}

void SugestoesDeChat::dispensar(const std::string& id) {
  for (auto it = porOrigem_.begin(); it != porOrigem_.end();) {
    std::erase_if(it->second, [&](const SugestaoDeChat& s) { return s.id == id; });
    it = it->second.empty() ? porOrigem_.erase(it) : std::next(it);
  }
  notifyListeners();
}

void ligarConvitesDasFerramentas() {
  registroDeConvitesDeChat() = [](ConviteDeChat c) {
    auto s = SugestaoDeChat::nova(std::move(c.origem), std::move(c.titulo), std::move(c.prompt), std::move(c.motivo),
                                  std::move(c.projeto));
    return SugestoesDeChat::instance().registrar(std::move(s)).projeto;
  };
}

} // namespace zerezi
