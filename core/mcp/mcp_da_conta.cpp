// The account's MCP servers on this device.
#include <set>

#include <glib.h>

#include "core/mcp/cerca_mcp.hpp"
#include "core/mcp/mcp.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// Run here by its own command, so no account list replaces it.
bool contaRodaAqui(const ServidorMcp& s) { return !s.comando.empty() && !s.referenciaLocal; }

} // namespace

std::vector<ServidorMcp> Mcp::externos() const {
  std::vector<ServidorMcp> r;
  for (const auto& s : servidores)
    if (s.slug() != kSlugDaCasa) r.push_back(s);
  return r;
}

base::Tarefa<void> Mcp::substituirRemotosDaConta(std::vector<ServidorMcp> lista, bool manterCasa) {
  std::map<std::string, std::string> atuais;
  for (const auto& s : servidores)
    if (!s.token.empty()) atuais.emplace(s.slug(), s.token);

  struct Chegada {
    ServidorMcp servidor;
    std::string token;
    bool proprio = false;
  };
  std::vector<Chegada> chegadas;
  for (auto& s : lista) {
    const auto slug = s.slug();
    if (slug == kSlugDaCasa) continue;
    // A command from the account would run on this computer: it can only be
    // a reference to the device it was configured on.
    if (!s.comando.empty()) {
      s.comando.clear();
      s.referenciaLocal = true;
    }
    Chegada c{s, s.token, !s.token.empty()};
    if (c.token.empty()) {
      if (auto it = atuais.find(slug); it != atuais.end()) c.token = it->second;
      else if (auto jt = store().tokensMcp().find(slug); jt != store().tokensMcp().end()) c.token = jt->second;
    }
    // The account's list passes the same fence as an address typed here.
    if (!s.referenciaLocal && !s.url.empty()) {
      if (auto recusa = CercaMcp::recusa(s.url, !c.token.empty() || s.tokenNoCofre)) {
        g_warning("[mcp] servidor da conta %s deixado de fora: %s", slug.c_str(), recusa->c_str());
        continue;
      }
    }
    chegadas.push_back(std::move(c));
  }
  for (const auto& c : chegadas) {
    if (!c.proprio) continue;
    auto guarda = store().salvarTokenMcp(c.servidor.slug(), c.token);
    co_await std::move(guarda);
  }

  std::vector<ServidorMcp> saem;
  std::vector<ServidorMcp> ficam;
  for (auto& s : servidores) {
    const bool casa = s.slug() == kSlugDaCasa;
    if (contaRodaAqui(s) || (casa && manterCasa)) ficam.push_back(std::move(s));
    else saem.push_back(std::move(s));
  }
  for (const auto& s : saem) {
    const auto slug = s.slug();
    co_await _desconectar(slug);
    estados.erase(slug);
    erros.erase(slug);
    ferramentas.erase(slug);
  }
  for (const auto& c : chegadas) {
    const auto novo = c.servidor.comToken(c.token);
    const auto slug = novo.slug();
    if (novo.referenciaLocal) {
      auto local = std::find_if(ficam.begin(), ficam.end(),
                                [&](const ServidorMcp& s) { return !s.comando.empty() && s.slug() == slug; });
      if (local != ficam.end()) {
        *local = local->comNome(novo.nome);
        continue;
      }
    }
    std::erase_if(ficam, [&](const ServidorMcp& s) { return s.slug() == slug; });
    ficam.push_back(novo);
  }
  servidores = std::move(ficam);

  std::optional<CofreIndisponivel> falha;
  for (const auto& s : saem) {
    const auto slug = s.slug();
    if ((s.token.empty() && !s.tokenNoCofre) || porSlug(slug)) continue;
    try {
      auto apaga = store().apagarTokenMcp(slug);
      co_await std::move(apaga);
    } catch (const CofreIndisponivel& e) {
      if (!falha) falha.emplace(e);
    }
  }
  co_await _gravar();

  for (const auto& s : servidores) {
    const auto slug = s.slug();
    if (!s.comando.empty() || s.referenciaLocal || slug == kSlugDaCasa || !s.ligado) continue;
    if (s.tokenNoCofre && s.token.empty()) {
      estados[slug] = EstadoMcp::erro;
      erros[slug] = t("Credencial MCP indisponível no cofre seguro deste aparelho.");
      continue;
    }
    base::disparar(conectar(s), "conectar o servidor MCP da conta");
  }
  if (falha) throw *falha;
}

} // namespace zerezi
