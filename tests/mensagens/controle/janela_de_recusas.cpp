// A messages window's process for tests: it takes the link as the window
// does (its port on the command line, its key through its pipe), reads
// the desk, asks it the refusals listed in ZEREZI_ENSAIO_CASOS (indices,
// comma-separated) and writes what each answered to ZEREZI_ENSAIO_SAIDA.
#include <glib.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/janela/controle_conversa_remoto.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"
#include "tests/mensagens/controle/recusas_de_atendimento.hpp"

namespace {

template <typename T> std::string falha(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

} // namespace

int main(int argc, char** argv) {
  const char* casos = g_getenv("ZEREZI_ENSAIO_CASOS");
  const char* saida = g_getenv("ZEREZI_ENSAIO_SAIDA");
  if (!casos || !saida) return 2;
  const std::string destino = saida;
  std::optional<zerezi::ConfiguracaoJanelaMensagens> config;
  try {
    config = zerezi::analisarArgumentosJanelaMensagens(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception&) {}
  if (!config) return 3;

  nlohmann::json r = nlohmann::json::object();
  try {
    auto controle = base::rodar(zerezi::ControleConversaRemoto::conectar(*config));
    auto& porta = controle->atendimento();
    r["carregar"] = falha(porta.carregar());
    r["retrato"] = porta.retrato().has_value();
    r["casos"] = nlohmann::json::array();
    gchar** partes = g_strsplit(casos, ",", -1);
    for (gchar** p = partes; *p; ++p) {
      const auto& c = teste_controle::recusas().at(std::stoul(*p));
      const std::string erro = falha(c.op(porta));
      r["casos"].push_back({{"nome", c.nome}, {"erro", erro}, {"atual", porta.atual()}});
    }
    g_strfreev(partes);
    controle->dispose();
  } catch (const std::exception& e) {
    r["falhou"] = e.what();
  }
  // Written whole and then renamed, so the test never reads half of it.
  const std::string parcial = destino + ".parcial";
  std::ofstream(parcial) << r.dump();
  return std::rename(parcial.c_str(), destino.c_str()) == 0 ? 0 : 4;
}
