#pragma once
// A state whose MCP servers are stored and loaded, with the channels each
// test reports by hand, and no vault or search server left from another test.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "core/documentos/cofre_obsidian.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "core/mcp/mcp.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"

namespace teste {

inline void limparVizinhos() {
  auto& mcp = zerezi::Mcp::instance();
  mcp.canais.clear();
  mcp.servidores.clear();
  mcp.atualizarFerramentas = nullptr;
  zerezi::CofreObsidian::instance().raiz.clear();
  zerezi::PesquisaWeb::instance().esquecer();
}

// Stores the servers and loads them into the MCP state.
inline void guardarServidores(zerezi::Store& store, const nlohmann::json& servidores) {
  base::rodar(store.setServidoresMcp(servidores.dump()));
  zerezi::Mcp::instance().usar(store);
  base::rodar(zerezi::Mcp::instance().carregar());
}

// A server's channel is open and lists these tools.
inline void servidorPronto(const std::string& slug, const std::vector<std::string>& ferramentas, bool recursos = false) {
  zerezi::CanalMcp canal;
  canal.estado = zerezi::EstadoMcp::pronto;
  canal.recursos = recursos;
  canal.lidasEm = 0;
  for (const auto& f : ferramentas) {
    canal.ferramentas.push_back(zerezi::FerramentaSpec{f, "faz " + f, zerezi::ValorJson()});
  }
  zerezi::Mcp::instance().canais[slug] = canal;
}

inline std::vector<std::string> nomes(const std::vector<zerezi::FerramentaSpec>& lista) {
  std::vector<std::string> r;
  for (const auto& f : lista) r.push_back(f.nome);
  return r;
}

} // namespace teste
