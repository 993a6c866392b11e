#pragma once
// The scan's tests: a settings store for the core services, the account the
// scan sees (a hook that can change it after a number of looks), and folders
// with agent files written on disk.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agentes_encontrados/descoberta.hpp"
#include "agentes_encontrados/ganchos_da_conta.hpp"
#include "agentes_encontrados/varredura.hpp"
#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/core/store_no_core.hpp"

namespace teste {

namespace fs = std::filesystem;

inline void escreverArquivo(const fs::path& caminho, const std::string& texto) {
  fs::create_directories(caminho.parent_path());
  std::ofstream(caminho) << texto;
}

inline std::vector<std::string> nomesDe(const zerezi::ResultadoDescoberta& r) {
  std::vector<std::string> nomes;
  for (const auto& a : r.agentes) nomes.push_back(a.nome);
  return nomes;
}

template <typename Lista>
const zerezi::AgenteEncontrado* agenteChamadoEm(const Lista& agentes, const std::string& nome) {
  auto it = std::find_if(agentes.begin(), agentes.end(), [&](const auto& a) { return a.nome == nome; });
  return it == agentes.end() ? nullptr : &*it;
}
inline const zerezi::AgenteEncontrado* agenteChamado(const zerezi::ResultadoDescoberta& r, const std::string& nome) {
  return agenteChamadoEm(r.agentes, nome);
}
inline const zerezi::AgenteEncontrado* agenteChamado(const std::vector<zerezi::AgenteEncontrado>& agentes,
                                                     const std::string& nome) {
  return agenteChamadoEm(agentes, nome);
}

class VarreduraTeste : public ::testing::Test {
protected:
  StoreNoCore uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    if (zerezi::Store::instance().pronto()) return;
    char* pasta = g_dir_make_tmp("varredura-XXXXXX", nullptr);
    base::rodar(zerezi::Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
  }

  void SetUp() override {
    char* pasta = g_dir_make_tmp("arvores-XXXXXX", nullptr);
    raiz = pasta;
    g_free(pasta);
    zerezi::Mcp::instance().usar(zerezi::Store::instance());
    zerezi::Mcp::instance().servidores.clear();
    base::rodar(zerezi::Store::instance().gravarPermissoesDoProjeto("", "{}"));
    zerezi::Permissoes::instance().carregar();
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::permitir));
    zerezi::Projetos::instance().atual.reset();
    conta = "ana@exemplo.com";
    idConta = "u-ana";
    olhadas = 0;
    aoOlhar = nullptr;
    zerezi::agentes_encontrados::Ganchos g;
    g.contaDasConversas = [this] {
      ++olhadas;
      if (aoOlhar) aoOlhar(olhadas);
      return conta;
    };
    g.idDaConta = [this] { return idConta; };
    g.chaveDaConta = [this] { return conta; };
    zerezi::agentes_encontrados::usar(std::move(g));
  }

  void TearDown() override {
    zerezi::agentes_encontrados::usar({});
    zerezi::Mcp::instance().servidores.clear();
    zerezi::Mcp::instance().soltar();
    std::error_code e;
    fs::remove_all(raiz, e);
  }

  // A local project of this device whose root holds an AGENTS.md.
  zerezi::Projeto projetoLocal(const std::string& nome) {
    zerezi::Projeto p;
    p.nome = nome;
    p.caminho = raiz + "/" + nome;
    p.dono = zerezi::Projetos::esteAparelho();
    escreverArquivo(p.caminho + "/AGENTS.md", "# Regras de " + nome + "\nResponda em português.\n");
    return p;
  }

  std::string raiz;
  std::string conta;
  std::optional<std::string> idConta;
  int olhadas = 0;
  // Called with the number of the look, before it is answered.
  std::function<void(int)> aoOlhar;
};

} // namespace teste
