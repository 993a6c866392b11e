// The fake account service as one process, signed-in routes and the inbox's
// channels included, so the application can be tried by hand against it.
#include <glib.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

int main() {
  using nlohmann::json;
  fakes::ServicoDeConta servico;
  const json usuario = {{"id", "u1"}, {"name", "Ana Souza"}, {"email", "ana@exemplo.com"}, {"plan", "pro"}};
  for (const char* modo : {"/zu/auth/signin", "/zu/auth/signup"})
    servico.responder("POST", modo,
                      fakes::RespostaDoServico{200, json{{"api_key", "chave-da-conta"}, {"user", usuario}}.dump()});
  servico.responder("GET", "/zu/me", fakes::RespostaDoServico{200, usuario.dump()});
  auto& caixa = servico.atenderMensagens();
  caixa.contas = json::array({json{{"id", "wa:5511999990000"},
                                   {"canal", "whatsapp"},
                                   {"nome", "Loja Ana"},
                                   {"papel", "dono"},
                                   {"conectado", true}}})
                     .dump();
  servico.atenderFilaDeMensagens();
  // The channels: website chats, their report and keys, Meta, bots and templates.
  const std::string site = "w0123456789abcdef";
  servico.atenderChatsDoSite(json::array({json{{"id", site},
                                               {"nome", "Loja Ana"},
                                               {"dominios", json::array({"lojaana.com.br"})},
                                               {"modo", "automatico"},
                                               {"codigo", "<script src=\"https://chat.exemplo.com/w.js\" data-id=\"" +
                                                              site + "\" async></script>"},
                                               {"previa_url", "https://chat.exemplo.com/previa/" + site}}})
                                 .dump());
  auto& relatorio = servico.atenderSiteNoRelatorio(site);
  relatorio.csv = "dia,conversas,leads\n2026-12-30,12,3\n2026-12-31,9,2\n";
  servico.atenderCredenciaisDoSite(site);
  servico.atenderBots();
  auto& meta = servico.atenderMeta();
  meta.paginas = json::array({json{{"id", "pg1"}, {"nome", "Loja Ana"}, {"canal", "messenger"}},
                              json{{"id", "ig1"}, {"nome", "@lojaana"}, {"canal", "instagram"}}})
                     .dump();
  // The Meta routes answer the inbox's accounts themselves, so connected pages show.
  meta.contasDaCaixa = caixa.contas;
  servico.modelosDoWhatsapp("wa:5511999990000", "[]");
  std::printf("%s\n", servico.endereco().c_str());
  std::fflush(stdout);
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(laco);
  g_main_loop_unref(laco);
}
