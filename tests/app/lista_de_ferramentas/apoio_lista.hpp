#pragma once
// A state whose MCP servers are stored and loaded, with the channels each
// test reports by hand, and no vault or search server left from another test.
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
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
  mcp.estados.clear();
  mcp.erros.clear();
  mcp.ferramentas.clear();
  mcp.lidasEm.clear();
  mcp.servidores.clear();
  zerezi::CofreObsidian::instance().raiz.clear();
  zerezi::PesquisaWeb::instance().esquecer();
}

// Stores the servers and loads them into the MCP state.
inline void guardarServidores(zerezi::Store& store, const nlohmann::json& servidores) {
  base::rodar(store.setServidoresMcp(servidores.dump()));
  zerezi::Mcp::instance().usar(store);
  base::rodar(zerezi::Mcp::instance().carregar());
}

// A channel that is open, answers every request with an empty result and
// counts the tool listings it was asked for.
class CanalParado : public zerezi::CanalMcp {
public:
  int listagens = 0;
  base::Tarefa<void> abrir() override { co_return; }
  base::Tarefa<zerezi::ValorJson> chamar(std::string metodo, zerezi::ValorJson) override {
    if (metodo == "tools/list") ++listagens;
    co_return zerezi::ValorJson();
  }
  base::Tarefa<void> fechar() override { co_return; }
};

// A server's channel is open and lists these tools.
inline void servidorPronto(const std::string& slug, const std::vector<std::string>& ferramentas, bool recursos = false) {
  auto& mcp = zerezi::Mcp::instance();
  auto canal = std::make_shared<CanalParado>();
  if (recursos) canal->capabilities = zerezi::ValorJson(nlohmann::ordered_json{{"resources", nlohmann::ordered_json::object()}});
  mcp.canais[slug] = canal;
  mcp.estados[slug] = zerezi::EstadoMcp::pronto;
  mcp.lidasEm[slug] = g_get_real_time() / 1000; // fresh: nothing rereads it under the test
  auto& lista = mcp.ferramentas[slug];
  lista.clear();
  for (const auto& f : ferramentas) lista.push_back(zerezi::FerramentaMcp{slug, f, "faz " + f, zerezi::ValorJson(), false});
}

// A server's channel is this one, open, with these tools listed.
inline void servidorPronto(const std::string& slug, std::shared_ptr<zerezi::CanalMcp> canal,
                           std::vector<zerezi::FerramentaMcp> ferramentas) {
  auto& mcp = zerezi::Mcp::instance();
  mcp.canais[slug] = std::move(canal);
  mcp.estados[slug] = zerezi::EstadoMcp::pronto;
  mcp.lidasEm[slug] = g_get_real_time() / 1000;
  mcp.ferramentas[slug] = std::move(ferramentas);
}

inline std::vector<std::string> nomes(const std::vector<zerezi::FerramentaSpec>& lista) {
  std::vector<std::string> r;
  for (const auto& f : lista) r.push_back(f.nome);
  return r;
}

} // namespace teste
