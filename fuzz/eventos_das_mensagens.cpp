// What the message service's queue hands the inbox, once its envelope is
// opened: an event object. A message read from it is sealed as the local
// store keeps it and reads back the same; a visitor's profile read from it
// is cached and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "mensagens/estado/perfil_visitante_site.hpp"
#include "mensagens/estado/registros_mensagens.hpp"

namespace {

using namespace zerezi;

void mensagem(const nlohmann::json& e) {
  const MensagemMsg m = MensagemMsg::deEvento(e);
  const auto selado = nlohmann::json::parse(m.dadosJson().dump());
  const MensagemMsg lida =
      MensagemMsg::deDados(m.contaId, m.conversaId, m.id, m.ts, m.minha, m.interna, m.status, selado);
  if (lida != m) std::abort();
  (void)m.previa();
  (void)m.autorEfetivo();
}

void perfil(const nlohmann::json& e) {
  const auto p = PerfilVisitanteSite::deEvento(e);
  if (!p) return;
  const auto guardado = PerfilVisitanteSite::doCache(nlohmann::json::parse(p->toJson().dump()));
  if (!guardado || *guardado != *p) std::abort();
  // The same profile told twice keeps it.
  if (PerfilVisitanteSite::mesclar(p, p) != p) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const std::string_view texto(reinterpret_cast<const char*>(dados), n);
  const auto e = nlohmann::json::parse(texto, nullptr, false);
  if (e.is_discarded() || !e.is_object()) return 0;
  mensagem(e);
  // A send answer carries the message under "mensagem".
  if (const auto it = e.find("mensagem"); it != e.end()) mensagem(*it);
  perfil(e);
  return 0;
}
