#include "core/governanca/permissoes.hpp"

#include <nlohmann/json.hpp>

#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

struct InfoDaCapacidade {
  const char* id;
  const char* nome;
  Permissao padrao;
};

constexpr InfoDaCapacidade kInfo[] = {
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

int& profundidadeDaCerca() {
  static int n = 0;
  return n;
}

bool nomeValido(const std::string& s) { return s == "negar" || s == "perguntar" || s == "permitir"; }

} // namespace

const char* idDe(Capacidade c) { return kInfo[static_cast<int>(c)].id; }
const char* nomeDe(Capacidade c) { return kInfo[static_cast<int>(c)].nome; }
Permissao permissaoPadrao(Capacidade c) { return kInfo[static_cast<int>(c)].padrao; }
const char* nomeDe(Permissao p) {
  switch (p) {
    case Permissao::negar: return "negar";
    case Permissao::perguntar: return "perguntar";
    case Permissao::permitir: return "permitir";
  }
  return "negar";
}

Permissoes& Permissoes::instance() {
  static Permissoes p;
  return p;
}

base::Tarefa<bool> Permissoes::perguntar(Capacidade c, std::string motivo) {
  if (!perguntarCapacidade) co_return false;
  co_return co_await perguntarCapacidade(c, std::move(motivo));
}

base::Tarefa<bool> Permissoes::aprovar(std::string oque, std::string porque) {
  if (!aprovarEscrita) co_return false;
  co_return co_await aprovarEscrita(std::move(oque), std::move(porque));
}

void Permissoes::carregar() { cache_.clear(); }

std::map<std::string, std::string> Permissoes::fotografia() {
  std::map<std::string, std::string> r;
  for (auto c : kCapacidades) r[idDe(c)] = nomeDe(permissaoPadrao(c));
  // Inside the companion's fence no project is current.
  std::string projeto;
  if (!naCercaDaDazudir() && Projetos::instance().atual) projeto = Projetos::instance().atual->nome;
  auto it = cache_.find(projeto);
  if (it == cache_.end()) {
    std::map<std::string, std::string> portas;
    try {
      Store& store = Store::instance();
      if (store.pronto()) {
        if (auto texto = store.lerPermissoesDoProjeto(projeto)) {
          auto j = nlohmann::json::parse(*texto, nullptr, false);
          if (j.is_object() && j.contains("portas") && j["portas"].is_object()) {
            for (auto& [k, v] : j["portas"].items())
              if (v.is_string() && nomeValido(v.get<std::string>())) portas[k] = v.get<std::string>();
          }
        }
      }
    } catch (...) {
      // An unreadable state leaves the defaults.
    }
    it = cache_.emplace(projeto, std::move(portas)).first;
  }
  for (const auto& [k, v] : it->second)
    if (r.count(k)) r[k] = v;
  return r;
}

bool Permissoes::naCercaDaDazudir() { return profundidadeDaCerca() > 0; }

Permissoes::CercaDaDazudir::CercaDaDazudir() { ++profundidadeDaCerca(); }
Permissoes::CercaDaDazudir::~CercaDaDazudir() { --profundidadeDaCerca(); }

} // namespace zerezi
