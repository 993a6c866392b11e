// The profile page against the fake account service: what each tab holds
// signed out, with an account, and with an account that failed to load; the
// cards' figures; the account key kept masked and off the clipboard; the
// Google Workspace row.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "data/banco/db.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/perfil/apoio_do_perfil.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/profile_page/estado_do_perfil.hpp"
#include "ui/profile_page/profile_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;
using teste::textoDe;

namespace {

const char* kConta = "perfil-aba-conta";
const char* kPlano = "perfil-aba-plano";
const char* kSeguranca = "perfil-aba-seguranca";
const std::string kBolinhas = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

struct PaginaDoPerfil : teste::ComPerfil {};

TEST_F(PaginaDoPerfil, SignedOutShowsTheLocalModeAndOnlyWhatNeedsNoAccount) {
  gravarConversaComMensagem("uma", 1000);
  gravarConversaComMensagem("outra", 2000);
  abrir();
  EXPECT_NE(na(kConta, "perfil-cartao-local"), nullptr);
  EXPECT_EQ(na(kConta, "perfil-cartao-sync"), nullptr);
  EXPECT_TRUE(teste::esperarAte([&] { return texto("numero-conversas") == "2"; })) << texto("numero-conversas");
  EXPECT_EQ(texto("numero-mensagens"), "2");
  EXPECT_EQ(texto("numero-sincronizadas"), "0");
  EXPECT_EQ(na(kConta, "perfil-cartao-atividade"), nullptr);
  EXPECT_EQ(texto("perfil-nome"), "Você");
  EXPECT_EQ(texto("perfil-email"), "modo local, sem conta");
  EXPECT_EQ(achar(pagina, "perfil-selos"), nullptr);

  EXPECT_EQ(na(kPlano, "perfil-cartao-uso"), nullptr);
  EXPECT_NE(na(kPlano, "perfil-creditos"), nullptr);

  for (const char* ausente : {"perfil-cartao-chave", "perfil-contas-conectadas", "perfil-recuperacao", "perfil-aparelhos"})
    EXPECT_EQ(na(kSeguranca, ausente), nullptr) << ausente;
  EXPECT_EQ(texto("perfil-dados-subtitulo"),
            "Sem conta, as conversas ficam só neste aparelho. As suas chaves de provedor nunca saem daqui.");
  EXPECT_TRUE(servico.pedidos().empty()) << "nothing asked of a service nobody signed in to";
}

TEST_F(PaginaDoPerfil, WithAnAccountEveryCardShowsWhatTheServiceSaid) {
  perfil.conta = {{"id", "u1"},
                  {"email", "ana@x.com"},
                  {"name", "Ana"},
                  {"rotulos", json::array({{{"id", "fundadora"}, {"nome", {{"pt", "Fundadora"}}}, {"cor", "#FF8800"}}})},
                  {"usage",
                   {{"mensagens", 40}, {"limite_mensagens", 50}, {"ilimitado", false}, {"semana", 39}, {"limite_semana", 50}}},
                  {"usage_external", {{"chamadas", 60}, {"limite", 50}}}};
  perfil.atividade = {{"online", true},
                      {"segundos_online", 3660},
                      {"tokens_hoje", 1200},
                      {"modelos", json::array({{{"modelo", "zu-1"}}, {{"modelo", "zu-2"}}})},
                      {"linguagens", json::array({{{"linguagem", "C++"}}, 7, {{"linguagem", "Go"}}})}};
  perfil.aparelhos = json::array({{{"aparelho_id", "a"}}, {{"aparelho_id", "b"}}});
  entrarComConta();
  abrir();

  EXPECT_EQ(texto("perfil-nome"), "Ana");
  EXPECT_EQ(texto("perfil-email"), "ana@x.com");
  ASSERT_NE(achar(pagina, "perfil-selos"), nullptr);
  EXPECT_NE(achar(achar(pagina, "perfil-selos"), "selo-zerezi"), nullptr);

  ASSERT_NE(esperarPor("perfil-cartao-atividade"), nullptr);
  EXPECT_EQ(texto("numero-tempo online"), "1h 1min");
  EXPECT_EQ(texto("numero-tokens hoje"), "1200");
  EXPECT_EQ(texto("numero-aparelhos online"), "0") << "missing counts as 0";
  EXPECT_EQ(texto("perfil-atividade-modelos"), "Modelos mais usados: zu-1 · zu-2");
  EXPECT_EQ(texto("perfil-atividade-linguagens"), "Linguagens: C++ · Go");
  EXPECT_NE(texto("perfil-atividade-online").find("online"), std::string::npos);

  // Daily 40/50 is high, weekly 39/50 is not, outside calls above the limit show the real numbers.
  EXPECT_EQ(texto("perfil-uso-hoje-porcento"), "80%");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(pagina, "perfil-uso-hoje-porcento")),
                                          "perfil-erro"));
  EXPECT_EQ(texto("perfil-uso-semana-porcento"), "78%");
  EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(pagina, "perfil-uso-semana-porcento")),
                                           "perfil-erro"));
  EXPECT_EQ(texto("perfil-uso-fora-porcento"), "100%");
  EXPECT_EQ(texto("perfil-uso-fora-numeros"), "60 de 50 chamadas");
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(achar(pagina, "perfil-uso-fora-progresso"))), 1.0);
  EXPECT_EQ(achar(pagina, "perfil-uso-ilimitado"), nullptr);

  EXPECT_TRUE(teste::esperarAte([&] { return texto("perfil-aparelhos-subtitulo").rfind("2 \u00B7 ", 0) == 0; }))
      << texto("perfil-aparelhos-subtitulo");
  EXPECT_NE(na(kSeguranca, "perfil-recuperacao"), nullptr);
  EXPECT_NE(na(kSeguranca, "perfil-contas-conectadas"), nullptr);
  const auto sessoes = pedidosA("GET", "/zu/sessoes");
  ASSERT_FALSE(sessoes.empty());
  EXPECT_EQ(sessoes.front().cabecalho("authorization"), "Bearer zk-live-0123456789abcd");
}

TEST_F(PaginaDoPerfil, AnUnlimitedAccountShowsNoDailyOrWeeklyBar) {
  perfil.conta["usage"] = {{"ilimitado", true}, {"limite_semana", 100}, {"mensagens", 3}};
  perfil.conta["usage_external"] = {{"chamadas", 1}, {"limite", 10}};
  perfil.conta["plan_label"] = "Administrador";
  entrarComConta();
  abrir();
  EXPECT_EQ(texto("perfil-uso-ilimitado-texto"), "Sem limite de respostas. Você é admin da casa.");
  EXPECT_EQ(achar(pagina, "perfil-uso-hoje"), nullptr);
  EXPECT_EQ(achar(pagina, "perfil-uso-semana"), nullptr);
  EXPECT_NE(achar(pagina, "perfil-uso-fora"), nullptr);
}

TEST_F(PaginaDoPerfil, AnAccountThatFailedToLoadKeepsTheKeyAndConnectedAccountsOnly) {
  servico.responder("GET", "/zu/me", fakes::RespostaDoServico{500, R"({"error":{"message":"caiu"}})"});
  entrarNaConta("zk-live-0123456789abcd");
  abrir();
  ASSERT_NE(esperarPor("perfil-chave"), nullptr);
  EXPECT_NE(na(kSeguranca, "perfil-contas-conectadas"), nullptr);
  teste::girar(100ms);
  for (const char* ausente : {"perfil-recuperacao", "perfil-aparelhos"})
    EXPECT_EQ(na(kSeguranca, ausente), nullptr) << ausente;
  EXPECT_EQ(na(kPlano, "perfil-cartao-uso"), nullptr);
  EXPECT_NE(na(kConta, "perfil-cartao-sync"), nullptr);
}

// Tests running side by side share the display's clipboard, and one that
// exits empties it: the key goes to a selection of this process's own.
static GtkClipboard* areaSoDoTeste() {
  selecaoDaChave() = "ZEREZI_TESTE_CHAVE_" + std::to_string(getpid());
  return gtk_clipboard_get(gdk_atom_intern(selecaoDaChave().c_str(), FALSE));
}

TEST_F(PaginaDoPerfil, TheKeyStaysMaskedUntilAskedAndLeavesTheClipboardAfterAWhile) {
  const std::string chave = "zk-live-0123456789abcd";
  entrarComConta(chave);
  esperaParaLimparAChave() = 1500ms;
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(achar(pagina, "perfil-cartao-chave")); }));
  EXPECT_EQ(texto("perfil-chave"), "zk-live" + kBolinhas + "abcd");
  EXPECT_EQ(gtk_widget_get_tooltip_text(achar(pagina, "perfil-chave-olho")), std::string("Mostrar"));
  EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(achar(pagina, "perfil-chave-copiar")))), "Copiar");

  GtkClipboard* area = areaSoDoTeste();
  // The key is read again while the page reloads after the sign-in; a tap
  // before it is back copies nothing, so the tap is repeated until it lands.
  EXPECT_TRUE(teste::esperarAte([&] {
    clicar("perfil-chave-copiar");
    gchar* copiado = gtk_clipboard_wait_for_text(area);
    const bool inteira = copiado && chave == copiado;
    g_free(copiado);
    return inteira;
  })) << "the whole key, never the masked text";
  EXPECT_TRUE(teste::esperarAte([&] {
    auto a = avisos();
    return std::find(a.begin(), a.end(), "Chave copiada") != a.end();
  }));
  EXPECT_TRUE(teste::esperarAte([&] {
    gchar* agora = gtk_clipboard_wait_for_text(area);
    const bool limpo = !agora || chave != agora;
    g_free(agora);
    return limpo;
  })) << "the key is taken off the clipboard";

  clicar("perfil-chave-olho");
  EXPECT_TRUE(teste::esperarAte([&] { return texto("perfil-chave") == chave; }));
  EXPECT_EQ(gtk_widget_get_tooltip_text(achar(pagina, "perfil-chave-olho")), std::string("Esconder"));
  clicar("perfil-chave-olho");
  EXPECT_TRUE(teste::esperarAte([&] { return texto("perfil-chave") == "zk-live" + kBolinhas + "abcd"; }));
  for (const auto& e : eventos()) EXPECT_EQ(e.dump().find(chave), std::string::npos) << "never in the log";
}

TEST_F(PaginaDoPerfil, ClipboardKeepsWhatThePersonCopiedAfterTheKey) {
  entrarComConta();
  esperaParaLimparAChave() = 200ms;
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(achar(pagina, "perfil-cartao-chave")); }));
  GtkClipboard* area = areaSoDoTeste();
  gtk_clipboard_set_text(area, "antes", -1);
  ASSERT_TRUE(teste::esperarAte([&] {
    clicar("perfil-chave-copiar");
    gchar* agora = gtk_clipboard_wait_for_text(area);
    const bool chegou = agora && std::string(agora) != "antes";
    g_free(agora);
    return chegou;
  })) << "the key reached the clipboard";
  gtk_clipboard_set_text(area, "outra coisa", -1);
  teste::girar(400ms);
  gchar* agora = gtk_clipboard_wait_for_text(area);
  EXPECT_STREQ(agora, "outra coisa");
  g_free(agora);
}

TEST_F(PaginaDoPerfil, GoogleConnectedWithABlankAddressReadsAsDisconnected) {
  servico.responder("GET", "/zu/google", fakes::RespostaDoServico{200, R"({"conectado":true,"email":"  "})"});
  entrarComConta();
  abrir();
  ASSERT_NE(esperarPor("perfil-google-conectar"), nullptr);
  EXPECT_EQ(texto("perfil-google-email"), "Desconectado");
}

TEST_F(PaginaDoPerfil, GoogleConnectOpensTheBrowserAndWaitsForTheService) {
  esperaDoGoogle() = {.intervalo = 20ms, .total = 3000ms};
  entrarComConta();
  abrir();
  ASSERT_NE(esperarPor("perfil-google-conectar"), nullptr);
  clicar("perfil-google-conectar");
  ASSERT_TRUE(teste::esperarAte([&] { return achar(pagina, "perfil-google-desconectar") != nullptr; }));
  EXPECT_EQ(abertas, std::vector<std::string>{perfil.urlGoogle});
  EXPECT_EQ(texto("perfil-google-email"), "ana@gmail.com");
  EXPECT_GE(perfil.leiturasDoGoogle, 3) << "connected on the third read";
  EXPECT_TRUE(teste::esperarAte([&] {
    auto a = avisos();
    return std::find(a.begin(), a.end(), "Google conectado com sucesso") != a.end();
  }));

  // Cancelling the disconnect question sends nothing.
  servico.esquecerPedidos();
  clicar("perfil-google-desconectar");
  ASSERT_TRUE(responder("perfil-google-dialogo", false));
  teste::girar(50ms);
  EXPECT_TRUE(servico.pedidos().empty());
  clicar("perfil-google-desconectar");
  ASSERT_TRUE(responder("perfil-google-dialogo", true));
  EXPECT_TRUE(teste::esperarAte([&] { return achar(pagina, "perfil-google-conectar") != nullptr; }));
  EXPECT_EQ(pedidosA("DELETE", "/zu/google").size(), 1u);
}

TEST_F(PaginaDoPerfil, GoogleConnectFailuresEndInOneNotice) {
  struct Caso {
    const char* nome;
    std::string url;
    bool navegadorFalha;
    int leituras;
    std::string aviso;
    std::size_t abertas;
  } casos[] = {
      {"no address", "", false, 3, "Não consegui: sem url", 0},
      {"no browser", "https://accounts.example.com/x", true, 3, "Não consegui: Exception: Não consegui abrir o navegador.", 1},
      {"never finished", "https://accounts.example.com/x", false, 1000000,
       "Não consegui: Exception: Não conectou; tente novamente", 1},
  };
  esperaDoGoogle() = {.intervalo = 20ms, .total = 200ms};
  entrarComConta();
  abrir();
  for (const auto& c : casos) {
    abertas.clear();
    perfil.urlGoogle = c.url;
    navegadorFalha = c.navegadorFalha;
    perfil.leiturasAteConectar = c.leituras;
    ASSERT_NE(esperarPor("perfil-google-conectar"), nullptr) << c.nome;
    clicar("perfil-google-conectar");
    EXPECT_TRUE(teste::esperarAte([&] {
      auto a = avisos();
      return std::find(a.begin(), a.end(), c.aviso) != a.end();
    })) << c.nome;
    EXPECT_EQ(abertas.size(), c.abertas) << c.nome;
    EXPECT_NE(achar(pagina, "perfil-google-conectar"), nullptr) << c.nome;
  }
}

TEST_F(PaginaDoPerfil, AChangeOfAccountDropsTheActivityAtOnceAndReloads) {
  perfil.atividade = {{"online", false}, {"segundos_online", 59}};
  entrarComConta();
  abrir();
  ASSERT_NE(esperarPor("perfil-cartao-atividade"), nullptr);
  EXPECT_EQ(texto("numero-tempo online"), "0min");
  const auto lidas = pedidosA("GET", "/zu/atividade").size();
  EXPECT_EQ(lidas, 1u) << "the first build does not reload";

  sincronizacaoDaConta(*estado).conta.reset();
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return achar(pagina, "perfil-cartao-atividade") == nullptr; }));
  // The reload after the frame loads the account again and reads the activity anew.
  EXPECT_TRUE(teste::esperarAte([&] { return pedidosA("GET", "/zu/atividade").size() > lidas; }));
  EXPECT_TRUE(teste::esperarAte([&] { return achar(pagina, "perfil-cartao-atividade") != nullptr; }));
}

TEST_F(PaginaDoPerfil, EachNewDownloadCountRecountsTheConversationsHere) {
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return texto("numero-conversas") == "0"; }));
  gravarConversaComMensagem("chegou", 1000);
  sincroniaDeConversas(*estado).conversasBaixadas = 1;
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return texto("numero-conversas") == "1"; })) << texto("numero-conversas");
}

TEST_F(PaginaDoPerfil, AnswersThatArriveAfterAChangeOfAccountAreDropped) {
  servico.responder("GET", "/zu/atividade", fakes::RespostaDoServico{200, R"({"online":true,"tokens_hoje":9})", {}, 300ms});
  servico.responder("GET", "/zu/google",
                    fakes::RespostaDoServico{200, R"({"conectado":true,"email":"ana@gmail.com"})", {}, 300ms});
  entrarComConta();
  abrir();
  teste::girar(50ms);
  // Another account took this one's place while the reads were under way.
  sincronizacaoDaConta(*estado).conta->id = "u2";
  sincronizacaoDaConta(*estado).conta->email = "bia@x.com";
  nucleo(*estado).notifyListeners();
  teste::girar(600ms);
  EXPECT_EQ(achar(pagina, "perfil-cartao-atividade"), nullptr);
  EXPECT_EQ(texto("perfil-google-email"), "Desconectado");
}

TEST_F(PaginaDoPerfil, ClosingWhileLoadingDropsTheLateAnswers) {
  servico.responder("GET", "/zu/atividade", fakes::RespostaDoServico{200, R"({"online":true,"tokens_hoje":9})", {}, 200ms});
  servico.responder("GET", "/zu/google",
                    fakes::RespostaDoServico{200, R"({"conectado":true,"email":"ana@gmail.com"})", {}, 200ms});
  entrarComConta();
  abrir();
  // Both reads are out when the page goes.
  ASSERT_TRUE(teste::esperarAte([&] {
    return pedidosA("GET", "/zu/atividade").size() == 1 && pedidosA("GET", "/zu/google").size() == 1;
  }));
  // The page's state, kept past the page to read what the answers did to it.
  auto* guardado = static_cast<PerfilPtr*>(g_object_get_data(G_OBJECT(pagina), "zerezi-perfil"));
  ASSERT_NE(guardado, nullptr);
  const PerfilPtr p = *guardado;
  gtk_widget_destroy(pagina);
  pagina = nullptr;
  teste::girar(500ms);

  EXPECT_TRUE(p->atividade->empty()) << p->atividade->dump();
  EXPECT_EQ(p->emailGoogle, std::nullopt);
  EXPECT_TRUE(p->conferindoGoogle) << "the Google answer was taken by the gone page";
  EXPECT_EQ(p->idDaReconstrucao, 0u) << "no rebuild of the gone page is queued";
  EXPECT_TRUE(pedidosA("GET", "/zu/sessoes").empty()) << "the load stops at the late answer";
}

} // namespace
