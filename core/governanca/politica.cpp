#include "core/governanca/politica.hpp"

#include <nlohmann/json.hpp>

#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

const char* nomeDe(Politica p) {
  switch (p) {
  case Politica::solicitar: return "solicitar";
  case Politica::aprovarPorMim: return "aprovarPorMim";
  case Politica::acessoCompleto: return "acessoCompleto";
  }
  return "solicitar";
}

Permissao portaDe(Politica p, Capacidade c) {
  switch (p) {
  case Politica::solicitar: return Permissao::perguntar;
  case Politica::acessoCompleto: return Permissao::permitir;
  case Politica::aprovarPorMim:
    return c == Capacidade::navegador || c == Capacidade::arquivos || c == Capacidade::agentes ? Permissao::permitir
                                                                                               : Permissao::perguntar;
  }
  return Permissao::perguntar;
}

std::optional<Politica> politicaDe(const std::map<std::string, std::string>& portas) {
  for (Politica p : kPoliticas) {
    bool igual = true;
    for (Capacidade c : kCapacidades) {
      auto it = portas.find(idDe(c));
      const std::string atual = it != portas.end() ? it->second : nomeDe(permissaoPadrao(c));
      if (atual != nomeDe(portaDe(p, c))) {
        igual = false;
        break;
      }
    }
    if (igual) return p;
  }
  return std::nullopt;
}

std::optional<Politica> politicaAtual() { return politicaDe(Permissoes::instance().fotografia()); }

base::Ouvivel& avisosDaPolitica() {
  static base::Ouvivel o;
  return o;
}

namespace {

// Edits the stored state of the current project: `portas` gets `novas`,
// `atalho` the preset, and the standing approvals of what is no longer
// allowed go. Saved, read again, then the listeners are told.
base::Tarefa<void> gravarPortas(std::map<Capacidade, Permissao> novas, std::optional<Politica> atalho,
                                bool recalcularAtalho) {
  Store& store = Store::instance();
  if (!store.pronto()) co_return;
  // The same project the settings are read for.
  std::string projeto;
  if (!Permissoes::naCercaDaDazudir() && Projetos::instance().atual) projeto = Projetos::instance().atual->nome;
  nlohmann::json estado = nlohmann::json::object();
  if (auto texto = store.lerPermissoesDoProjeto(projeto)) {
    auto j = nlohmann::json::parse(*texto, nullptr, false);
    // An unreadable state is replaced whole.
    if (j.is_object()) estado = std::move(j);
  }
  nlohmann::json portas =
      estado.contains("portas") && estado["portas"].is_object() ? estado["portas"] : nlohmann::json::object();
  for (const auto& [c, v] : novas) portas[idDe(c)] = nomeDe(v);
  nlohmann::json sempre = nlohmann::json::array();
  if (estado.contains("sempre") && estado["sempre"].is_array()) {
    for (const auto& s : estado["sempre"]) {
      if (!s.is_string()) continue;
      const std::string texto = s.get<std::string>();
      bool fica = true;
      // A standing approval survives only where the capability still allows.
      for (const auto& [c, v] : novas)
        if (texto.starts_with(std::string(idDe(c)) + "|")) fica = v == Permissao::permitir;
      if (fica) sempre.push_back(texto);
    }
  }
  if (recalcularAtalho) {
    std::map<std::string, std::string> lidas;
    for (Capacidade c : kCapacidades) {
      const auto& v = portas.contains(idDe(c)) ? portas[idDe(c)] : nlohmann::json();
      lidas[idDe(c)] = v.is_string() ? v.get<std::string>() : nomeDe(permissaoPadrao(c));
    }
    atalho = politicaDe(lidas);
  }
  estado["portas"] = std::move(portas);
  estado["atalho"] = atalho ? nlohmann::json(nomeDe(*atalho)) : nlohmann::json();
  estado["novas_fechadas"] = nlohmann::json::array();
  estado["sempre"] = std::move(sempre);
  auto gravar = store.gravarPermissoesDoProjeto(projeto, estado.dump());
  co_await std::move(gravar);
  Permissoes::instance().carregar();
  avisosDaPolitica().notifyListeners();
}

} // namespace

base::Tarefa<void> aplicarPolitica(Politica p) {
  std::map<Capacidade, Permissao> novas;
  for (Capacidade c : kCapacidades) novas[c] = portaDe(p, c);
  auto gravar = gravarPortas(novas, p, false);
  co_await std::move(gravar);
}

base::Tarefa<void> definirPorta(Capacidade c, Permissao v) {
  auto gravar = gravarPortas({{c, v}}, std::nullopt, true);
  co_await std::move(gravar);
}

} // namespace zerezi
