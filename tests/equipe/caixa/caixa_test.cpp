// The team inbox's long poll and what it reports: one arrival per new
// message of someone else, the cursor and the hold of each request, the
// waits after failures, the account it follows, and the notices' words.
#include <gtest/gtest.h>

#include "tests/equipe/caixa/apoio_caixa.hpp"
#include "tests/fakes/equipes_na_conta.hpp"

namespace teste_caixa {

using zerezi::CaixaDaEquipe;
using zerezi::ConversaDaCaixa;

class CaixaDaEquipe_ : public BaseDaCaixa {};

TEST_F(CaixaDaEquipe_, OnlyANewMessageOfSomeoneElseIsReportedAndOnlyOnce) {
  auto& caixa = CaixaDaEquipe::instance();
  // Loaded with unread messages: nothing is reported.
  passo(resposta({conversa("c1", "m1"), conversa("c2", "m1"), conversa("c3", "m1"), conversa("c4", "m1"),
                  conversa("c5", "m1")}));
  // Every one moves on; only c1's is someone else's, heard and elsewhere.
  passo(resposta({conversa("c1", "m2"), conversa("c2", "m2", {{"ultima", {{"id", "m2"}, {"minha", true}}}}),
                  conversa("c3", "m2", {{"silenciada", true}}), conversa("c4", "m2"),
                  conversa("c5", "m2", {{"nao_lidas", 0}})}),
        [&] { caixa.salaAberta = "c4"; });
  // The same last messages again, nothing against them now: they were seen.
  passo(resposta({conversa("c1", "m2"), conversa("c2", "m2"), conversa("c3", "m2"), conversa("c4", "m2"),
                  conversa("c5", "m2")}),
        [&] { caixa.salaAberta.reset(); });
  // A conversation new to the list brings its message; a direct one shows
  // its contact's photo.
  passo(resposta({conversa("c1", "m3"),
                  conversa("d1", "m1", {{"tipo", "direta"}, {"foto", "/zu/equipe/foto/bia.png"}})}));
  caixa.ligar();
  ateOFim();

  ASSERT_EQ(naTela.size(), 3u);
  const auto& primeira = naTela[0];
  EXPECT_EQ(primeira.conversa.id(), "c1");
  EXPECT_EQ(primeira.autor, "Ana");
  EXPECT_EQ(primeira.autorId, "u2");
  EXPECT_EQ(primeira.foto, "/zu/equipe/foto/ana.png");
  EXPECT_EQ(primeira.texto, "oi lá");
  EXPECT_EQ(primeira.quando, 1700000000);
  EXPECT_EQ(naTela[1].conversa.id(), "c1");
  EXPECT_EQ(naTela[2].conversa.id(), "d1");
  EXPECT_EQ(naTela[2].foto, "/zu/equipe/foto/bia.png");
  EXPECT_TRUE(noDesktop.empty());
  // A 401 ends the loop, the lists stay.
  EXPECT_EQ(caixa.conversas().size(), 2u);
  EXPECT_TRUE(caixa.carregada());
}

TEST_F(CaixaDaEquipe_, TheCursorAndTheHoldOfEachRequest) {
  auto& caixa = CaixaDaEquipe::instance();
  passo(resposta({conversa("c1", "m1")}, 7));
  passo(resposta({conversa("c1", "m1")})); // no seq: the cursor stays
  caixa.ligar();
  ateOFim();
  EXPECT_EQ(consultas(), (std::vector<std::pair<std::string, std::string>>{{"0", "0"}, {"7", "25"}, {"7", "25"}}));
  EXPECT_EQ(caixa.cursor(), 7);

  // Stopped by the 401, a restart asks again, held, from where it was.
  passo(resposta({conversa("c1", "m1")}, 9));
  caixa.reiniciar();
  ateOFim();
  const auto depois = consultas();
  ASSERT_EQ(depois.size(), 5u);
  EXPECT_EQ(depois[3], (std::pair<std::string, std::string>{"7", "25"}));
  EXPECT_EQ(depois[4], (std::pair<std::string, std::string>{"9", "25"}));
  for (const auto& p : pedidosDaCaixa()) EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-u1");
}

TEST_F(CaixaDaEquipe_, FailuresWaitLongerEachTimeAndAnAnswerStartsThemOver) {
  auto& caixa = CaixaDaEquipe::instance();
  passo(resposta({conversa("c1", "m1")}));
  for (int i = 0; i < 7; ++i) falha(i % 2 ? 503 : 500);
  passo(resposta({conversa("c1", "m1"), conversa("c2", "m1")}));
  falha(500);
  falha(404); // ends it like a 401
  caixa.ligar();
  ateOFim(/*oRoteiroTermina=*/true);
  using S = std::chrono::seconds;
  const std::vector<std::chrono::milliseconds> esperadas{S(2), S(4), S(6), S(8), S(10), S(20), S(20), S(2)};
  EXPECT_EQ(pausas, esperadas);
  // The lists keep their last content through failures.
  EXPECT_EQ(caixa.conversas().size(), 2u);
}

TEST_F(CaixaDaEquipe_, SignedOutNothingIsAskedAndAnotherAccountStartsFromNothing) {
  auto& caixa = CaixaDaEquipe::instance();
  int mudancas = 0;
  const auto ouvinte = caixa.adicionarOuvinte([&] { ++mudancas; });
  conta.clear();
  caixa.ligar();
  teste::girar(100ms);
  EXPECT_TRUE(pedidosDaCaixa().empty());
  EXPECT_FALSE(caixa.contaDaCaixa());

  conta = "u1";
  passo(resposta({conversa("c1", "m1")}, 4));
  app.notifyListeners();
  ateOFim();
  EXPECT_EQ(caixa.contaDaCaixa(), std::optional<std::string>("u1"));
  EXPECT_EQ(caixa.conversas().size(), 1u);

  // Signing out empties the lists at once and asks nothing more.
  conta.clear();
  mudancas = 0;
  const auto antes = pedidosDaCaixa().size();
  app.notifyListeners();
  EXPECT_GE(mudancas, 1);
  EXPECT_TRUE(caixa.conversas().empty());
  EXPECT_FALSE(caixa.carregada());
  EXPECT_EQ(caixa.cursor(), 0);
  teste::girar(100ms);
  EXPECT_EQ(pedidosDaCaixa().size(), antes);

  // Another account starts over: no hold, from the start.
  conta = "u3";
  passo(resposta({conversa("c9", "m1")}));
  app.notifyListeners();
  ateOFim();
  EXPECT_EQ(consultas()[antes], (std::pair<std::string, std::string>{"0", "0"}));
  EXPECT_EQ(pedidosDaCaixa()[antes].cabecalho("Authorization"), "Bearer chave-u3");
  EXPECT_TRUE(naTela.empty());
  caixa.removerOuvinte(ouvinte);
}

TEST_F(CaixaDaEquipe_, BehindTheWindowAnArrivalIsADesktopNoticeThatOpensItsConversation) {
  auto& caixa = CaixaDaEquipe::instance();
  passo(resposta({conversa("g1", "m1"), conversa("d1", "m1", {{"tipo", "direta"}, {"foto", "/zu/equipe/foto/bia.png"}})}));
  passo(resposta({conversa("g1", "m2"), conversa("d1", "m2", {{"tipo", "direta"}, {"foto", "/zu/equipe/foto/bia.png"}})}),
        [&] { plano(false); });
  caixa.ligar();
  ateOFim();
  ASSERT_TRUE(teste::esperarAte([&] { return noDesktop.size() == 2; }));
  EXPECT_TRUE(naTela.empty());

  const auto& grupo = noDesktop[0];
  EXPECT_EQ(grupo.titulo, "Grupo g1");
  EXPECT_EQ(grupo.texto, "Ana: oi lá");
  EXPECT_EQ(grupo.autor, "Ana");
  EXPECT_EQ(grupo.chaveDaFoto, "u2:/zu/equipe/foto/ana.png");
  EXPECT_EQ(grupo.foto, std::optional<std::string>("png-de-/zu/equipe/foto/ana.png"));
  EXPECT_EQ(grupo.id, zerezi::idDoAvisoDaCaixa("g1"));
  const auto& direta = noDesktop[1];
  EXPECT_EQ(direta.titulo, "Ana");
  EXPECT_EQ(direta.texto, "oi lá");
  EXPECT_EQ(direta.foto, std::optional<std::string>("png-de-/zu/equipe/foto/bia.png"));

  // A tap shows the window, then opens the conversation.
  noDesktop[0].aoTocar();
  EXPECT_EQ(toquesDoApp, 1);
  EXPECT_EQ(abertas, std::vector<std::string>{"g1"});
  // A notice of an account that left opens nothing.
  conta = "u3";
  app.notifyListeners();
  noDesktop[1].aoTocar();
  EXPECT_EQ(toquesDoApp, 1);
  EXPECT_EQ(abertas.size(), 1u);
}

TEST_F(CaixaDaEquipe_, NoDesktopNoticeWhenTheAccountOrTheWindowChangedDuringThePhoto) {
  auto& caixa = CaixaDaEquipe::instance();
  fotoSolta = false;
  passo(resposta({conversa("g1", "m1")}));
  passo(resposta({conversa("g1", "m2")}), [&] { plano(false); });
  caixa.ligar();
  ateOFim();
  ASSERT_TRUE(teste::esperarAte([&] { return fotosPedidas.size() == 1; }));
  conta = "u3";
  app.notifyListeners();
  fotoSolta = true;
  teste::girar(100ms);
  EXPECT_TRUE(noDesktop.empty());

  // Back in front while the photo comes: the strip had its chance, no notice.
  fotoSolta = false;
  passo(resposta({conversa("g1", "m1")}));
  passo(resposta({conversa("g1", "m2")}));
  caixa.reiniciar();
  ateOFim();
  ASSERT_TRUE(teste::esperarAte([&] { return fotosPedidas.size() == 2; }));
  plano(true);
  fotoSolta = true;
  teste::girar(100ms);
  EXPECT_TRUE(noDesktop.empty());
  EXPECT_TRUE(naTela.empty());
}

TEST_F(CaixaDaEquipe_, AHeldPollBringsAMessageAtOnceAndOnlyOnePollIsEverOut) {
  fakes::EquipesNaConta equipes(servico);
  equipes.conta("chave-u1", "u1", "Eu", "eu@zerezi.example");
  equipes.conta("chave-u2", "u2", "Ana", "ana@zerezi.example");
  const std::string equipe = equipes.criarEquipe("u1", "Acme");
  equipes.membro(equipe, "u2");
  const std::string sala = equipes.criarSala(equipe, "canal", "geral", "u1", {"u1", "u2"});
  equipes.escalaDasEsperas(0.4); // a hold of 10 s
  auto& caixa = CaixaDaEquipe::instance();
  caixa.ligar();
  ASSERT_TRUE(teste::esperarAte([&] { return caixa.carregada() && equipes.esperasRetidas("/caixa") == 1; }, 10s));
  ASSERT_TRUE(caixa.porId(sala));

  const auto inicio = std::chrono::steady_clock::now();
  equipes.postar(sala, "u2", {{"tipo", "texto"}, {"texto", "## Bom dia, *time*"}});
  ASSERT_TRUE(teste::esperarAte([&] { return !naTela.empty(); }, 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s) << "the held poll did not answer the change";
  EXPECT_EQ(naTela[0].conversa.id(), sala);
  EXPECT_EQ(naTela[0].autor, "Ana");
  EXPECT_EQ(naTela[0].texto, "Bom dia, time");
  EXPECT_EQ(zerezi::linhaDoTituloDaFaixa(naTela[0].conversa), "Acme · geral");

  // A restart lets the held poll go: one request stays out, never two, even
  // while a busy main loop leaves no turn idle.
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.esperasRetidas("/caixa") == 1; }, 5s));
  const guint ocupado = g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; },
                                        nullptr, nullptr);
  for (int i = 0; i < 3; ++i) caixa.reiniciar();
  for (int i = 0; i < 20; ++i) {
    teste::girar(10ms);
    EXPECT_LE(equipes.esperasComCliente("/caixa"), 1);
  }
  g_source_remove(ocupado);
  EXPECT_TRUE(teste::esperarAte([&] { return equipes.esperasComCliente("/caixa") == 1; }, 5s));
  EXPECT_EQ(naTela.size(), 1u);
}

TEST(NoticeWords, TitlesTextsAndIds) {
  struct Caso {
    json conversa;
    std::string titulo, texto, linhaDaFaixa;
  };
  const json ultima = {{"id", "m"}};
  const std::vector<Caso> casos = {
      {{{"id", "a"}, {"tipo", "grupo"}, {"nome", "Design"}, {"equipe_nome", "Acme"}}, "Design", "Ana: oi", "Design"},
      {{{"id", "b"}, {"tipo", "direta"}, {"nome", "Ana"}, {"equipe_nome", "Acme"}}, "Ana", "oi", ""},
      {{{"id", "c"}, {"tipo", "canal"}, {"nome", "geral"}, {"equipe_nome", "Acme"}}, "geral", "Ana: oi", "Acme · geral"},
      {{{"id", "d"}, {"tipo", "ia"}, {"nome", "Plano"}, {"equipe_nome", "Acme"}, {"pessoal", true}}, "Plano", "Ana: oi",
       "Plano"},
      {{{"id", "e"}, {"tipo", "ia"}, {"nome", "IA"}, {"equipe_nome", "Acme"}}, "IA", "Ana: oi", "Acme · IA"},
  };
  for (const auto& c : casos) {
    zerezi::ChegadaNaCaixa chegada{ConversaDaCaixa(c.conversa), "Ana", "/zu/equipe/foto/ana.png", "u2", "oi", 5};
    const auto aviso = zerezi::avisoDaChegada(chegada, std::nullopt);
    EXPECT_EQ(aviso.titulo, c.titulo) << c.conversa;
    EXPECT_EQ(aviso.texto, c.texto) << c.conversa;
    EXPECT_EQ(aviso.chaveDaFoto, "u2:/zu/equipe/foto/ana.png");
    EXPECT_EQ(zerezi::linhaDoTituloDaFaixa(chegada.conversa), c.linhaDaFaixa) << c.conversa;
  }
  // One id per conversation, the same all along, within 7000..8023.
  for (const char* id : {"", "a", "0123456789abcdef0123456789abcdef", "sala_x"}) {
    const auto n = zerezi::idDoAvisoDaCaixa(id);
    EXPECT_GE(n, 7000);
    EXPECT_LE(n, 8023);
    EXPECT_EQ(n, zerezi::idDoAvisoDaCaixa(std::string(id)));
  }
}

TEST(PreviewText, MarkdownComesOutPlain) {
  const std::pair<const char*, const char*> casos[] = {
      {"**um**  _dois_\n\n`tres`", "um dois tres"},
      {"## Título **forte** e [o link](https://x.example/a?b=(c)", "Título forte e o link"},
      {"# a\n### b\nc # d", "a b c # d"},
      {"~~riscado~~ ***muito***", "riscado muito"},
      {"[](vazio) [x]()", "[](vazio) x"},
      {"  \t\n  ", ""},
      {"a\u00a0\u3000b", "a b"},
  };
  for (const auto& [md, plano] : casos) EXPECT_EQ(zerezi::caixa_equipe::textoSemMarcacao(md), plano) << md;
}

TEST(SharedLookup, ALocalConversationFindsItsRoom) {
  auto& caixa = CaixaDaEquipe::instance();
  caixa.definirConversas({
      ConversaDaCaixa(json{{"id", "s1"}, {"tipo", "ia"}, {"origem", "loc1"}}),
      ConversaDaCaixa(json{{"id", "s2"}, {"tipo", "ia"}, {"origem", "loc2"}, {"compartilhamento_ativo", false}}),
      ConversaDaCaixa(json{{"id", "s3"}, {"tipo", "canal"}, {"origem", "loc3"}}),
      ConversaDaCaixa(json{{"id", "s4"}, {"tipo", "ia"}, {"origem", "loc2"}}),
  });
  const std::pair<const char*, const char*> casos[] = {
      {"", nullptr},      {"sala_s1", "s1"}, {"sala_s2", nullptr}, {"sala_s3", "s3"}, {"sala_zz", nullptr},
      {"loc1", "s1"},     {"loc2", "s4"},    {"loc3", nullptr},    {"s1", nullptr},
  };
  for (const auto& [local, sala] : casos) {
    const auto achada = caixa.compartilhadaDe(local);
    if (sala) {
      ASSERT_TRUE(achada) << local;
      EXPECT_EQ(achada->id(), sala) << local;
    } else {
      EXPECT_FALSE(achada) << local;
    }
  }
  caixa.definirConversas({});
}

TEST(InboxConversation, FieldsAndDefaults) {
  const ConversaDaCaixa c(json::parse(R"({"id": 42, "pessoas": [{"id": 7, "foto": "/f"}, 3, null, {"id": "u"}],
      "ultima": {"quando": 40}, "criada_em": 30, "atividade": 50, "contato": {"nome": "Bia"}})"));
  EXPECT_EQ(c.id(), "42");
  ASSERT_EQ(c.pessoas().size(), 2u);
  EXPECT_EQ(c.pessoas()[0]["foto"], "/f");
  EXPECT_EQ(c.quando(), 40);
  EXPECT_EQ(c.atividade(), 50);
  ASSERT_TRUE(c.contato());
  EXPECT_EQ((*c.contato())["nome"], "Bia");
  const ConversaDaCaixa vazia(json::object());
  EXPECT_TRUE(vazia.pessoas().empty());
  EXPECT_EQ(vazia.quando(), 0);
  EXPECT_FALSE(vazia.ultima());
  EXPECT_TRUE(vazia.compartilhamentoAtivo());
  EXPECT_FALSE(ConversaDaCaixa(json{{"ultima", {{"id", "m"}}}, {"criada_em", 30}}).ultima() == nullptr);
  EXPECT_EQ(ConversaDaCaixa(json{{"ultima", {{"id", "m"}}}, {"criada_em", 30}}).quando(), 30);
}

} // namespace teste_caixa
