// The inbox's Meta connection and the inbox accounts' reload, against the
// fake account service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>

#include "rede/transporte_http.hpp"
#include "tests/mensagens/canais/meta_bots/apoio_canais.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::t;

namespace {

constexpr const char* kEstado = "/zu/mensagens/meta/estado";

std::string pngVermelho() { return teste::pngDeUmaCor(8, 8, 0xFF0000FF); }

// The colour the round picture draws near its lower right edge, away from the flag.
std::uint32_t corDaFoto(GtkWidget* foto) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
  cairo_t* cr = cairo_create(s);
  gtk_widget_draw(foto, cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const auto* linha = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                             32 * cairo_image_surface_get_stride(s));
  const std::uint32_t cor = linha[32] & 0xFFFFFF;
  cairo_surface_destroy(s);
  return cor;
}

class ConectarMetaTest : public teste::CanaisNaConta {
protected:
  bool ativo(const std::string& nome) {
    GtkWidget* w = teste::achar(dialogoVisivel("meta-escolher-paginas"), nome);
    return w && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
  }
  bool sensivel(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* w = teste::achar(raiz, nome);
    return w && gtk_widget_get_sensitive(w);
  }
  // Any top notice on screen.
  bool algumAviso() const {
    return !teste::todos(janela, [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "aviso_texto") == 0; })
                .empty();
  }
  std::shared_ptr<teste::Corrida<bool>> conectar() { return disparar(zerezi::ConectarMeta::conectar(pagina)); }

  // Runs one attempt through the picker, choosing `opcoes`.
  std::shared_ptr<teste::Corrida<bool>> conectarEscolhendo(std::initializer_list<const char*> opcoes) {
    auto c = conectar();
    GtkWidget* escolha = dialogo("meta-escolher-paginas");
    EXPECT_NE(escolha, nullptr);
    if (!escolha) return c;
    for (const char* nome : opcoes)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(escolha, nome)), TRUE);
    clicar(escolha, "meta-conectar-escolhidas");
    EXPECT_TRUE(teste::esperarAte([&] { return c->fim; }));
    return c;
  }
};

TEST_F(ConectarMetaTest, TheWholeConnectionShowsTheCodeSendsOnlyTheNewChoicesAndReloadsTheInbox) {
  meta->paginas = json::array({
                                  {{"page_id", 101}, {"nome", "Loja"}, {"ig_id", "ig1"}, {"ig_usuario", "loja"}},
                                  {{"page_id", "102"}, {"nome", "Tamsel"}, {"casa", true}, {"ja", {"messenger"}}},
                                  {{"page_id", "103"}, {"nome", "Café"}, {"ja", {"messenger"}}, {"ig_id", "ig3"},
                                   {"ig_usuario", "cafe"}},
                                  {{"page_id", "104"}, {"nome", "Só leitura"}, {"pode_responder", false}},
                                  "não é uma Página",
                              })
                      .dump();
  // pending, then confirmar until the test lets the choice through.
  meta->consultasAteConfirmar = 2;
  meta->consultasAteEscolher = 0;

  auto c = conectar();
  GtkWidget* espera = dialogo("meta-esperando");
  ASSERT_NE(espera, nullptr);
  EXPECT_EQ(abertas, std::vector<std::string>{meta->urlDeAutorizacao});
  EXPECT_EQ(teste::textoDe(teste::achar(espera, "meta-codigo")), "482913");
  const std::string falta = t("Falta um passo: digite este código na página que abriu no navegador.");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(teste::achar(espera, "meta-instrucao")) == falta; }));
  ASSERT_TRUE(teste::esperarAte([&] { return meta->consultas >= 4; })) << "confirmar keeps the polls going";
  for (const auto& p : pedidosDe("GET", kEstado)) EXPECT_EQ(fakes::camposDaConsulta(p.consulta)["state"], "estado-meta-1");
  meta->consultasAteEscolher = meta->consultas + 1;

  GtkWidget* escolha = dialogo("meta-escolher-paginas");
  ASSERT_NE(escolha, nullptr);
  EXPECT_EQ(dialogoVisivel("meta-esperando"), nullptr);
  struct Opcao {
    const char* nome;
    bool existe, marcada, podeMudar;
  } opcoes[] = {
      {"meta-escolha-messenger-101", true, false, true},  {"meta-escolha-instagram-101", true, false, true},
      {"meta-escolha-messenger-102", true, true, false},  {"meta-escolha-instagram-102", false, false, false},
      {"meta-escolha-messenger-103", true, true, false},  {"meta-escolha-instagram-103", true, false, true},
      {"meta-escolha-messenger-104", true, false, false},
  };
  for (const auto& o : opcoes) {
    EXPECT_EQ(teste::achar(escolha, o.nome) != nullptr, o.existe) << o.nome;
    EXPECT_EQ(ativo(o.nome), o.marcada) << o.nome;
    EXPECT_EQ(sensivel(escolha, o.nome), o.podeMudar) << o.nome;
  }
  EXPECT_FALSE(sensivel(escolha, "meta-conectar-escolhidas")) << "nothing new chosen yet";
  auto alternar = [&](const char* nome) {
    GtkWidget* w = teste::achar(escolha, nome);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)));
  };
  alternar("meta-escolha-instagram-101");
  EXPECT_TRUE(sensivel(escolha, "meta-conectar-escolhidas"));
  alternar("meta-escolha-instagram-101");
  EXPECT_FALSE(sensivel(escolha, "meta-conectar-escolhidas")) << "a Page whose set became empty is no choice";
  alternar("meta-escolha-instagram-103");
  alternar("meta-escolha-messenger-101");
  EXPECT_TRUE(teste::controlesMalNomeados(escolha).empty()) << testing::PrintToString(teste::controlesMalNomeados(escolha));
  clicar(escolha, "meta-conectar-escolhidas");

  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_TRUE(*c->valor);
  auto envios = pedidosDe("POST", "/zu/mensagens/meta/conectar");
  ASSERT_EQ(envios.size(), 1u);
  // Page 101 was touched first, so it comes first; its Instagram went back off.
  EXPECT_EQ(json::parse(envios[0].corpo),
            json({{"state", "estado-meta-1"},
                  {"escolhas", {{{"page_id", "101"}, {"messenger", true}, {"instagram", false}},
                                {{"page_id", "103"}, {"messenger", false}, {"instagram", true}}}}}));
  EXPECT_TRUE(teste::esperarAte([&] { return mostra(t("Conectadas. As mensagens novas chegam em Mensagens.")); }));
  EXPECT_TRUE(teste::esperarAte([] { return zerezi::MensagensEstado::instance().contas().size() == 2; }))
      << "the inbox accounts are reloaded and show the new ones";
}

TEST_F(ConectarMetaTest, TheSuccessNoticeCountsTheAccountsAndAnAnswerWithNoneIsNoSuccess) {
  meta->paginas = R"([{"page_id":"7","nome":"Loja","ig_id":"ig7","ig_usuario":"loja"}])";
  struct Caso {
    const char* nome;
    std::initializer_list<const char*> opcoes;
    bool conectaNada;
    bool resultado;
    const char* aviso;
  } casos[] = {
      {"one account", {"meta-escolha-messenger-7"}, false, true, "Conectada. As mensagens novas chegam em Mensagens."},
      {"two accounts", {"meta-escolha-messenger-7", "meta-escolha-instagram-7"}, false, true,
       "Conectadas. As mensagens novas chegam em Mensagens."},
      {"the service connected none", {"meta-escolha-messenger-7"}, true, false,
       "Nenhuma conta foi conectada. Tente novamente."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    meta->conectaNada = caso.conectaNada;
    zerezi::esconderAvisos();
    auto c = conectarEscolhendo(caso.opcoes);
    ASSERT_TRUE(c->fim);
    EXPECT_EQ(*c->valor, caso.resultado);
    EXPECT_TRUE(teste::esperarAte([&] { return mostra(t(caso.aviso)); }));
    if (!caso.resultado) {
      EXPECT_FALSE(mostra(t("Conectadas. As mensagens novas chegam em Mensagens.")));
    }
  }
}

TEST_F(ConectarMetaTest, APagePictureComesOnlyOverTlsAndTheBlueFlagStandsInForIt) {
  fakes::ServicoDeConta seguro{fakes::ServicoDeConta::ComTls{}};
  seguro.responder("GET", "/foto.png", fakes::RespostaDoServico{200, pngVermelho(), {{"Content-Type", "image/png"}}});
  servico.responder("GET", "/foto.png", fakes::RespostaDoServico{200, pngVermelho(), {{"Content-Type", "image/png"}}});
  auto antes = zerezi::transporte::clienteHttp();
  zerezi::transporte::clienteHttp() = [&seguro] { return seguro.sessaoQueConfia(); };
  meta->paginas = json::array({{{"page_id", "1"}, {"nome", "Segura"}, {"foto", seguro.endereco() + "/foto.png"}},
                               {{"page_id", "2"}, {"nome", "Aberta"}, {"foto", servico.endereco() + "/foto.png"}}})
                      .dump();
  auto c = conectar();
  GtkWidget* escolha = dialogo("meta-escolher-paginas");
  ASSERT_NE(escolha, nullptr);
  GtkWidget* segura = teste::achar(teste::achar(escolha, "meta-pagina-1"), "meta-pagina-foto");
  GtkWidget* aberta = teste::achar(teste::achar(escolha, "meta-pagina-2"), "meta-pagina-foto");
  ASSERT_TRUE(segura && aberta);
  EXPECT_TRUE(teste::esperarAte([&] { return corDaFoto(segura) == 0xFF0000; })) << std::hex << corDaFoto(segura);
  teste::girar(100ms);
  EXPECT_TRUE(pedidosDe("GET", "/foto.png").empty()) << "no picture over plain http";
  EXPECT_EQ(corDaFoto(aberta), 0x0866FFu);
  clicar(escolha, "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  zerezi::transporte::clienteHttp() = antes;
}

TEST_F(ConectarMetaTest, EachWayAnAttemptEndsEarlyHasItsOwnNoticeOrNone) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    const char* aviso; // none: no notice at all
    bool abreNavegador;
  };
  const char* recusada = "Não consegui abrir a autorização agora.";
  const std::vector<Caso> casos = {
      {"plain http address", [&] { meta->urlDeAutorizacao = "http://autorizar.example/meta"; }, recusada, false},
      {"file address", [&] { meta->urlDeAutorizacao = "file:///etc/passwd"; }, recusada, false},
      {"an address of a local handler", [&] { meta->urlDeAutorizacao = "zerezi://meta/conectar"; }, recusada, false},
      {"a trusted name in front of another host",
       [&] { meta->urlDeAutorizacao = "https://www.facebook.com@ataque.example/meta"; }, recusada, false},
      {"no address", [&] { meta->urlDeAutorizacao = ""; }, nullptr, false},
      {"no browser", [&] { abre = false; }, "Não consegui abrir o navegador.", true},
      {"start refused",
       [&] {
         servico.responder("POST", "/zu/mensagens/meta/iniciar",
                           responde(403, {{"error", {{"message", "Seu plano não inclui Mensagens."}}}}));
       },
       "Seu plano não inclui Mensagens.", false},
      {"signed out", [&] { naConta = false; }, "Entre na sua conta Zerezi para usar Mensagens.", false},
      {"service ends it without a text",
       [&] {
         meta->fim = "error";
         meta->erro = "  ";
       },
       "Não conectou; tente novamente", true},
      {"service ends it with its text",
       [&] {
         meta->fim = "negado";
         meta->erro = " A Página saiu ";
       },
       "A Página saiu", true},
      {"a poll failure that says it expired", [&] { meta->fim = "expirou"; }, "A tentativa expirou. Comece de novo.",
       true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    meta = &servico.atenderMeta();
    naConta = true;
    abre = true;
    abertas.clear();
    zerezi::esconderAvisos();
    teste::girar(20ms);
    caso.preparar();
    auto c = conectar();
    ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
    EXPECT_FALSE(*c->valor);
    EXPECT_EQ(abertas.size(), caso.abreNavegador ? 1u : 0u);
    if (caso.aviso) {
      EXPECT_TRUE(teste::esperarAte([&] { return mostra(t(caso.aviso)); }));
    } else {
      teste::girar(50ms);
      EXPECT_FALSE(algumAviso());
    }
    EXPECT_TRUE(pedidosDe("POST", "/zu/mensagens/meta/conectar").empty());
  }
}

TEST_F(ConectarMetaTest, FailedPollsAreBorneForFifteenMinutesOfTheWaitAndThenEndIt) {
  auto relogio = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  zerezi::ConectarMeta::ritmo().relogio = [&] { return relogio; };

  // Fourteen minutes in, a failed poll is only retried; a later "escolher" still opens the picker.
  meta->consultasAteEscolher = 1;
  meta->falhas = 1000;
  auto c = conectar();
  ASSERT_NE(dialogo("meta-esperando"), nullptr);
  relogio += std::chrono::minutes(14);
  const auto antes = pedidosDe("GET", kEstado).size();
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("GET", kEstado).size() >= antes + 3; }));
  EXPECT_NE(dialogoVisivel("meta-esperando"), nullptr);
  meta->falhas = 0;
  GtkWidget* escolha = dialogo("meta-escolher-paginas");
  ASSERT_NE(escolha, nullptr);
  EXPECT_FALSE(algumAviso());
  clicar(escolha, "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  EXPECT_FALSE(algumAviso()) << "a cancelled choice ends quietly";

  // Past fifteen minutes the next failure ends the attempt with its text.
  meta->falhas = 1000;
  c = conectar();
  ASSERT_NE(dialogo("meta-esperando"), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return meta->falhas < 998; }));
  EXPECT_FALSE(c->fim);
  relogio += std::chrono::minutes(15) + std::chrono::seconds(1);
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Meta fora do ar"); }));
  EXPECT_EQ(dialogoVisivel("meta-esperando"), nullptr);
}

TEST_F(ConectarMetaTest, AServiceThatKeepsWaitingKeepsTheDialogUntilCancelledAndThenNothingPolls) {
  auto relogio = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  zerezi::ConectarMeta::ritmo().relogio = [&] { return relogio; };
  meta->consultasAteEscolher = 0;
  meta->consultasAteConfirmar = 3;
  auto c = conectar();
  GtkWidget* espera = dialogo("meta-esperando");
  ASSERT_NE(espera, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return meta->consultas >= 2; }));
  relogio += std::chrono::hours(1);
  ASSERT_TRUE(teste::esperarAte([&] { return meta->consultas >= 5; }));
  EXPECT_FALSE(c->fim) << "no limit while the service answers";
  clicar(espera, "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  const auto feitos = pedidosDe("GET", kEstado).size();
  teste::girar(100ms);
  EXPECT_EQ(pedidosDe("GET", kEstado).size(), feitos);
  EXPECT_FALSE(algumAviso());
}

TEST_F(ConectarMetaTest, APollInFlightHoldsTheNextTicks) {
  servico.reterRespostas("GET", kEstado);
  meta->consultasAteEscolher = 0;
  auto c = conectar();
  GtkWidget* espera = dialogo("meta-esperando");
  ASSERT_NE(espera, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  teste::girar(100ms); // ten ticks
  EXPECT_EQ(pedidosDe("GET", kEstado).size(), 1u);
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("GET", kEstado).size() >= 2; }));
  clicar(espera, "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
}

TEST_F(ConectarMetaTest, DisconnectingSendsTheIdAsOneSegmentAndShowsARefusal) {
  const std::string id = "pg/1 ?x=y#z";
  meta->contasDaCaixa = json::array({{{"id", id}, {"canal", "messenger"}}}).dump();
  auto c = disparar(zerezi::ConectarMeta::desconectar(pagina, id));
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_TRUE(*c->valor);
  std::vector<fakes::PedidoAoServico> apagados;
  for (const auto& p : servico.pedidos())
    if (p.metodo == "DELETE") apagados.push_back(p);
  ASSERT_EQ(apagados.size(), 1u);
  char* caminho = g_uri_unescape_string(apagados[0].caminho.c_str(), nullptr);
  EXPECT_EQ(std::string(caminho), "/zu/mensagens/meta/conta/" + id);
  g_free(caminho);
  EXPECT_EQ(apagados[0].consulta, "");
  EXPECT_EQ(meta->contasDaCaixa, "[]");
  EXPECT_TRUE(teste::esperarAte([&] { return !pedidosDe("GET", "/zu/mensagens/").empty(); }))
      << "the inbox accounts are reloaded";

  // An id that is a dot segment would name another path: nothing is sent.
  for (const char* ponto : {"..", ".", ""}) {
    c = disparar(zerezi::ConectarMeta::desconectar(pagina, ponto));
    ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
    EXPECT_FALSE(*c->valor) << ponto;
  }
  apagados.clear();
  for (const auto& p : servico.pedidos())
    if (p.metodo == "DELETE") apagados.push_back(p);
  EXPECT_EQ(apagados.size(), 1u);

  servico.responderPorPrefixo("DELETE", "/zu/mensagens/meta/conta/",
                              [](const fakes::PedidoAoServico&) {
                                return fakes::RespostaDoServico{409, R"({"error":{"message":"Conta em uso"}})"};
                              });
  c = disparar(zerezi::ConectarMeta::desconectar(pagina, "messenger:1"));
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Conta em uso"); }));
}

TEST_F(ConectarMetaTest, AnotherAccountSigningInEndsTheWait) {
  lerAConta();
  meta->consultasAteEscolher = 0;
  meta->falhas = 0;
  auto c = conectar();
  ASSERT_NE(dialogo("meta-esperando"), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return meta->consultas >= 1; }));
  trocarDeConta(contaAtual + "-outra");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  EXPECT_TRUE(teste::esperarAte([&] { return mostra(t("A conta mudou. Abra a conversa novamente.")); }));
  EXPECT_TRUE(pedidosDe("POST", "/zu/mensagens/meta/conectar").empty());
}

using CarregarContas = ConectarMetaTest;

TEST_F(CarregarContas, SignedOutDoesNothingAndAFailureKeepsWhatWasThere) {
  auto& m = zerezi::MensagensEstado::instance();
  int avisos = 0;
  const auto ouvinte = m.adicionarOuvinte([&] { ++avisos; });
  meta->contasDaCaixa = R"([{"id":"whatsapp:1","canal":"whatsapp"},"sem objeto"])";

  naConta = false;
  base::rodar(m.carregar());
  EXPECT_TRUE(pedidosDe("GET", "/zu/mensagens/").empty());
  EXPECT_EQ(avisos, 0);
  EXPECT_FALSE(m.carregado());

  naConta = true;
  base::rodar(m.carregar());
  auto pedidos = pedidosDe("GET", "/zu/mensagens/");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(fakes::camposDaConsulta(pedidos[0].consulta)["bridge_chatwoot_v1"], "1");
  ASSERT_EQ(m.contas().size(), 1u);
  EXPECT_EQ(m.contas()[0].json().value("id", ""), "whatsapp:1");
  EXPECT_EQ(avisos, 1);
  const auto revisao = m.revisao();

  servico.responder("GET", "/zu/mensagens/", responde(500, {{"error", {{"message", "fora do ar"}}}}));
  EXPECT_NO_THROW(base::rodar(m.carregar()));
  EXPECT_EQ(m.contas().size(), 1u);
  EXPECT_EQ(m.revisao(), revisao);
  EXPECT_EQ(avisos, 1);
  m.removerOuvinte(ouvinte);
}

} // namespace
