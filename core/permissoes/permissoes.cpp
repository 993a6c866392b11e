#include "core/permissoes/permissoes.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/permissoes/edicao_encerrada.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

struct PermInfoDaCapacidade {
  const char* id;
  const char* nome;
  Permissao padrao;
};

constexpr PermInfoDaCapacidade kPermInfo[] = {
    {"terminal_local", "Terminal deste computador", Permissao::negar},
    {"terminal_ssh", "Terminal por SSH", Permissao::negar},
    {"rede_externa", "Rede externa em tarefas", Permissao::perguntar},
    {"navegador", "Navegador integrado", Permissao::perguntar},
    {"aplicativos", "Navegador e programas externos", Permissao::perguntar},
    {"controle_aparelho", "Controle do computador e celular", Permissao::negar},
    {"arquivos", "Arquivos", Permissao::perguntar},
    {"controle_remoto", "Controle remoto pelo celular", Permissao::negar},
    {"mcp", "Ferramentas MCP", Permissao::perguntar},
    {"agentes", "Agentes em segundo plano", Permissao::permitir},
    {"obsidian", "Notas do Obsidian", Permissao::perguntar},
    {"mensagens", "Mensagens (WhatsApp e outros)", Permissao::perguntar},
};

constexpr std::size_t kPermMaxHistorico = 200;

std::map<std::string, Permissao> permTabelaPadrao() {
  std::map<std::string, Permissao> r;
  for (Capacidade c : kCapacidades) r[idDe(c)] = permissaoPadrao(c);
  return r;
}

bool permEhCapacidade(const std::string& id) { return capacidadeDeId(id).has_value(); }

// The preset that stored entries written before `atalho` existed imply.
std::optional<Politica> permAtalhoDasSalvas(const std::map<std::string, Permissao>& gravadas) {
  if (!gravadas.count("terminal_local")) return std::nullopt;
  for (Politica p : kPoliticas) {
    bool igual = true;
    for (const auto& [id, v] : gravadas)
      if (auto c = capacidadeDeId(id); c && portaDe(p, *c) != v) igual = false;
    if (igual) return p;
  }
  return std::nullopt;
}

void permTirarSempre(EstadoPermissoes& e, Capacidade c) {
  const std::string prefixo = std::string(idDe(c)) + "|";
  std::erase_if(e.sempre, [&](const std::string& s) { return s.starts_with(prefixo); });
}

std::optional<Politica> permPoliticaDe(const EstadoPermissoes& e) {
  for (Politica p : kPoliticas) {
    bool casa = true;
    for (Capacidade c : kCapacidades) {
      auto it = e.portas.find(idDe(c));
      const Permissao v = it != e.portas.end() ? it->second : permissaoPadrao(c);
      if (v == portaDe(p, c)) continue;
      if (e.atalho == p && e.novasFechadas.count(idDe(c)) && v == permissaoPadrao(c)) continue;
      casa = false;
      break;
    }
    if (casa) return p;
  }
  return std::nullopt;
}

} // namespace

const char* idDe(Capacidade c) { return kPermInfo[static_cast<int>(c)].id; }
const char* nomeDe(Capacidade c) { return kPermInfo[static_cast<int>(c)].nome; }
Permissao permissaoPadrao(Capacidade c) { return kPermInfo[static_cast<int>(c)].padrao; }
const char* nomeDe(Permissao p) {
  switch (p) {
    case Permissao::negar: return "negar";
    case Permissao::perguntar: return "perguntar";
    case Permissao::permitir: return "permitir";
  }
  return "negar";
}
const char* nomeDe(Politica p) {
  switch (p) {
    case Politica::solicitar: return "solicitar";
    case Politica::aprovarPorMim: return "aprovarPorMim";
    case Politica::acessoCompleto: return "acessoCompleto";
  }
  return "solicitar";
}

std::optional<Permissao> permissaoDeNome(const std::string& nome) {
  for (Permissao p : {Permissao::negar, Permissao::perguntar, Permissao::permitir})
    if (nome == nomeDe(p)) return p;
  return std::nullopt;
}

std::optional<Capacidade> capacidadeDeId(const std::string& id) {
  for (Capacidade c : kCapacidades)
    if (id == idDe(c)) return c;
  return std::nullopt;
}

Permissao portaDe(Politica p, Capacidade c) {
  switch (p) {
    case Politica::solicitar: return Permissao::perguntar;
    case Politica::acessoCompleto: return Permissao::permitir;
    case Politica::aprovarPorMim:
      return c == Capacidade::navegador || c == Capacidade::arquivos || c == Capacidade::agentes
                 ? Permissao::permitir
                 : Permissao::perguntar;
  }
  return Permissao::perguntar;
}

Permissoes& Permissoes::instance() {
  static Permissoes* p = new Permissoes();
  return *p;
}

// ---- reading and writing the stored text ----

EstadoPermissoes Permissoes::lerEstado(const std::optional<std::string>& texto) {
  EstadoPermissoes fresco;
  fresco.portas = permTabelaPadrao();
  if (!texto) return fresco;
  try {
    const auto j = nlohmann::json::parse(*texto);
    if (!j.is_object()) return fresco;
    EstadoPermissoes e = fresco;
    const auto texto = [](const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
    std::map<std::string, Permissao> gravadas;
    if (j.contains("portas")) {
      for (const auto& [id, v] : j.at("portas").items())
        if (v.is_string())
          if (auto p = permissaoDeNome(v.get<std::string>())) gravadas[id] = *p;
    }
    for (const auto& [id, p] : gravadas) e.portas[id] = p;
    if (j.contains("novas_fechadas")) {
      for (const auto& v : j.at("novas_fechadas")) {
        const std::string id = texto(v);
        auto c = capacidadeDeId(id);
        auto it = gravadas.find(id);
        if (it == gravadas.end() || (c && it->second == permissaoPadrao(*c))) e.novasFechadas.insert(id);
      }
    }
    const auto atalho = j.contains("atalho") && j.at("atalho").is_string() ? j.at("atalho").get<std::string>() : "";
    for (Politica p : kPoliticas)
      if (atalho == nomeDe(p)) e.atalho = p;
    if (!e.atalho) e.atalho = permAtalhoDasSalvas(gravadas);
    if (e.atalho) {
      // A capability added after the state was saved follows the preset;
      // device control never opens by itself.
      for (Capacidade c : kCapacidades) {
        if (gravadas.count(idDe(c))) continue;
        const Permissao v = portaDe(*e.atalho, c);
        if (c == Capacidade::controleAparelho && v != permissaoPadrao(c)) {
          e.portas[idDe(c)] = permissaoPadrao(c);
          e.novasFechadas.insert(idDe(c));
        } else {
          e.portas[idDe(c)] = v;
        }
      }
    }
    if (j.contains("sempre"))
      for (const auto& v : j.at("sempre")) e.sempre.insert(texto(v));
    e.cerca = j.contains("cerca") && j.at("cerca").is_boolean() && j.at("cerca").get<bool>();
    if (j.contains("pastas"))
      for (const auto& v : j.at("pastas")) e.pastas.push_back(texto(v));
    if (j.contains("historico")) {
      for (const auto& r : j.at("historico")) {
        const auto campo = [&](const char* k) { return r.contains(k) ? texto(r.at(k)) : std::string("null"); };
        const auto& q = r.at("q");
        if (!q.is_number()) return fresco;
        e.historico.push_back({campo("c"), campo("p"), campo("d"), q.get<std::int64_t>()});
      }
    }
    return e;
  } catch (const std::exception&) {
    return fresco;
  }
}

std::string Permissoes::textoDoEstado(const EstadoPermissoes& e) {
  nlohmann::ordered_json j;
  nlohmann::ordered_json portas = nlohmann::ordered_json::object();
  for (Capacidade c : kCapacidades)
    if (auto it = e.portas.find(idDe(c)); it != e.portas.end()) portas[idDe(c)] = nomeDe(it->second);
  for (const auto& [id, p] : e.portas)
    if (!permEhCapacidade(id)) portas[id] = nomeDe(p);
  j["portas"] = std::move(portas);
  j["atalho"] = e.atalho ? nlohmann::ordered_json(nomeDe(*e.atalho)) : nlohmann::ordered_json();
  j["novas_fechadas"] = nlohmann::ordered_json(std::vector<std::string>(e.novasFechadas.begin(), e.novasFechadas.end()));
  j["sempre"] = nlohmann::ordered_json(std::vector<std::string>(e.sempre.begin(), e.sempre.end()));
  j["cerca"] = e.cerca;
  j["pastas"] = e.pastas;
  nlohmann::ordered_json historico = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < e.historico.size() && i < kPermMaxHistorico; ++i) {
    const auto& r = e.historico[i];
    historico.push_back({{"c", r.capacidade}, {"p", r.detalhe}, {"d", r.resultado}, {"q", r.quando}});
  }
  j["historico"] = std::move(historico);
  return j.dump();
}

// ---- which state applies ----

std::function<std::string()> Permissoes::projetoAberto;

std::string Permissoes::projetoDaPolitica() {
  if (auto zona = projetoDaZona()) {
    // The account changed under the running work.
    if (zona->first != store_->donoDasPermissoes()) throw EdicaoEncerrada();
    return zona->second;
  }
  if (naCercaDaDazudir()) return "";
  return projetoAberto ? projetoAberto() : std::string();
}

EstadoPermissoes& Permissoes::estadoAtual() {
  Store& store = *store_;
  if (store.geracao() != geracaoDoCache_) {
    cache_.clear();
    geracaoDoCache_ = store.geracao();
  }
  const std::string projeto = projetoDaPolitica();
  const std::string chave = store.chaveDasPermissoes(projeto);
  auto it = cache_.find(chave);
  if (it == cache_.end()) it = cache_.emplace(chave, lerEstado(store.lerPermissoesDoProjeto(projeto))).first;
  return it->second;
}

const EstadoPermissoes& Permissoes::estado() { return estadoAtual(); }

base::Tarefa<void> Permissoes::gravar() {
  const std::string projeto = projetoDaPolitica();
  const std::string texto = textoDoEstado(estadoAtual());
  Store& store = *store_;
  if (store.pronto()) {
    auto t = store.gravarPermissoesDoProjeto(projeto, texto);
    co_await std::move(t);
  }
  notifyListeners();
}

// ---- the model's operations ----

void Permissoes::carregar() {
  cache_.clear();
  ++recargas_;
  try {
    (void)estadoAtual();
  } catch (const std::exception&) {
    // A project zone of another account: read on its next use.
  }
}

Permissao Permissoes::de(Capacidade c) {
  const auto& portas = estadoAtual().portas;
  auto it = portas.find(idDe(c));
  const Permissao p = it != portas.end() ? it->second : permissaoPadrao(c);
  const auto teto = tetoDoTurno(c);
  return teto && static_cast<int>(*teto) < static_cast<int>(p) ? *teto : p;
}

std::optional<Permissao> Permissoes::tetoDoTurno(Capacidade c) {
  const ZonaDoTurno* turno = turnoAtual();
  if (!turno || turno->teto.empty()) return std::nullopt;
  auto it = turno->teto.find(idDe(c));
  if (it == turno->teto.end()) return Permissao::negar;
  return permissaoDeNome(it->second).value_or(Permissao::negar);
}

std::optional<Politica> Permissoes::politica() { return permPoliticaDe(estadoAtual()); }

base::Tarefa<void> Permissoes::definir(Capacidade c, Permissao p) {
  auto& e = estadoAtual();
  if (c == Capacidade::arquivos && p == Permissao::negar) ++e.revogacoes;
  e.portas[idDe(c)] = p;
  e.novasFechadas.erase(idDe(c));
  e.atalho = permPoliticaDe(e);
  if (p != Permissao::permitir) permTirarSempre(e, c);
  auto t = gravar();
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::aplicar(Politica politica) {
  auto& e = estadoAtual();
  if (portaDe(politica, Capacidade::arquivos) == Permissao::negar) ++e.revogacoes;
  e.atalho = politica;
  e.novasFechadas.clear();
  for (Capacidade c : kCapacidades) {
    e.portas[idDe(c)] = portaDe(politica, c);
    if (portaDe(politica, c) != Permissao::permitir) permTirarSempre(e, c);
  }
  auto t = gravar();
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::liberarTudo() { return aplicar(Politica::acessoCompleto); }

base::Tarefa<void> Permissoes::bloquearTudo() {
  auto& e = estadoAtual();
  ++e.revogacoes;
  e.atalho.reset();
  e.novasFechadas.clear();
  for (Capacidade c : kCapacidades) e.portas[idDe(c)] = Permissao::negar;
  e.sempre.clear();
  auto t = gravar();
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::adicionarPasta(std::string caminho) {
  const std::string c = canonico(caminho);
  auto& e = estadoAtual();
  if (c.empty() || std::find(e.pastas.begin(), e.pastas.end(), c) != e.pastas.end()) co_return;
  e.pastas.push_back(c);
  auto t = gravar();
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::removerPasta(std::string caminho) {
  const std::string c = canonico(caminho);
  std::erase(estadoAtual().pastas, c);
  auto t = gravar();
  co_await std::move(t);
}

base::Tarefa<void> Permissoes::ligarCerca(bool ligada) {
  estadoAtual().cerca = ligada;
  auto t = gravar();
  co_await std::move(t);
}

bool Permissoes::cerca() { return estadoAtual().cerca; }
std::vector<std::string> Permissoes::pastas() { return estadoAtual().pastas; }
std::vector<Registro> Permissoes::historico() { return estadoAtual().historico; }

base::Tarefa<void> Permissoes::limparHistorico() {
  estadoAtual().historico.clear();
  auto t = gravar();
  co_await std::move(t);
}

std::map<std::string, std::string> Permissoes::fotografia() {
  std::map<std::string, std::string> r;
  for (Capacidade c : kCapacidades) r[idDe(c)] = nomeDe(de(c));
  return r;
}

std::string Permissoes::canonico(const std::string& caminho) {
  if (caminho.empty()) return "";
  gchar* c = g_canonicalize_filename(caminho.c_str(), nullptr);
  std::string r = c;
  g_free(c);
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

} // namespace zerezi
