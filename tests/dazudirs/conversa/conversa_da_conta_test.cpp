#include <algorithm>

#include "tests/dazudirs/conversa/apoio_conversa.hpp"

#include "dazudirs/catalogo.hpp"

namespace teste_conversa {

TEST_F(ConversaDaDazudir, CriadaQuandoPedidaUmaVezParaDoisPedidosEGuardadaNoCache) {
  const auto d = dazudir("d1", "Lia", {{"objetivos", {{{"id", "o1"}, {"texto", "Viajar"}, {"feito", false}}}}});
  std::vector<std::string> ids(2);
  int prontas = 0;
  auto pedir = [](zerezi::DazudirsEstado& e, zerezi::Dazudir d, std::string& id, int& prontas) -> base::Tarefa<void> {
    id = co_await e.garantirConversa(std::move(d));
    ++prontas;
  };
  base::disparar(pedir(e, d, ids[0], prontas), "primeira");
  base::disparar(pedir(e, d, ids[1], prontas), "segunda");
  ASSERT_TRUE(teste::esperarAte([&] { return prontas == 2; }));
  EXPECT_EQ(ids, (std::vector<std::string>{"dazudir-d1", "dazudir-d1"}));
  EXPECT_TRUE(e.conversasEmCurso.empty());
  EXPECT_EQ(e.conversaDe("d1"), std::optional<std::string>("dazudir-d1"));

  const auto c = conversa("dazudir-d1");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->title, "Lia");
  EXPECT_EQ(c->origem, "dazudir");
  EXPECT_EQ(c->conta, "dono-a");
  EXPECT_EQ(c->providerId, "prov");
  EXPECT_EQ(c->model, "modelo-x");
  EXPECT_TRUE(c->sincroniza);
  EXPECT_TRUE(c->tituladaPorIa);
  EXPECT_EQ(c->syncState, "local");
  EXPECT_EQ(c->systemPrompt, zerezi::instrucaoDaDazudir(d, d.aparencia));
  EXPECT_NE(c->systemPrompt.find("Objetivos abertos:\n- Viajar"), std::string::npos);

  const auto cache = J::parse(guardado.at("dazudirs:a"));
  EXPECT_EQ(cache["conversas"], (J{{"d1", "dazudir-d1"}}));
}

TEST_F(ConversaDaDazudir, UsaOIdDaContaQuandoSeguro) {
  const auto d = dazudir("d1", "Lia", {{"conversa_id", " dazudir-srv_9 "}});
  EXPECT_EQ(base::rodar(e.garantirConversa(d)), "dazudir-srv_9");
  EXPECT_TRUE(conversa("dazudir-srv_9"));
}

TEST_F(ConversaDaDazudir, RecusasDaGarantia) {
  struct Caso {
    const char* nome;
    std::string contaAgora;
    std::optional<std::pair<std::string, std::string>> existente; // origem, conta
    const char* erro;
  } casos[] = {
      {"sem conta", "", std::nullopt, "Entre na sua conta Zerezi."},
      {"conversa comum com o mesmo id", "a", std::make_pair(std::string(), std::string("dono-a")),
       "Esta conversa já está em uso."},
      {"conversa de outro dono", "a", std::make_pair(std::string("dazudir"), std::string("dono-b")),
       "A conta mudou. Abra novamente."},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string id = "r" + std::to_string(++n);
    const auto d = dazudir(id, "Rui");
    if (c.existente) {
      zerezi::Conversation x("dazudir-" + id, c.existente->second, "", "", "minha", 1, 1);
      x.origem = c.existente->first;
      base::rodar(zerezi::Db::instance().upsertConversation(x));
    }
    conta = c.contaAgora;
    EXPECT_EQ(falhaDe(e.garantirConversa(d)), c.erro) << c.nome;
    conta = "a";
    EXPECT_FALSE(e.conversaDe(id)) << c.nome;
    if (c.existente) {
      EXPECT_EQ(conversa("dazudir-" + id)->title, "minha") << c.nome;
    }
  }
}

TEST_F(ConversaDaDazudir, ACopiaDaContaQueChegaFicaGravada) {
  dazudir("d1", "Lia", {{"conversa_id", "dazudir-srv1"}});
  e.conversaDaContaChegou("dazudir-outra");
  EXPECT_FALSE(e.conversaDe("d1"));
  EXPECT_EQ(avisos, 0);
  e.conversaDaContaChegou("dazudir-srv1");
  EXPECT_EQ(e.conversaDe("d1"), std::optional<std::string>("dazudir-srv1"));
  EXPECT_EQ(avisos, 1);
  ASSERT_TRUE(teste::esperarAte([&] { return guardado.count("dazudirs:a") > 0; }));
  EXPECT_EQ(J::parse(guardado.at("dazudirs:a"))["conversas"]["d1"], "dazudir-srv1");
}

TEST_F(ConversaDaDazudir, ConversaAntigaJuntadaUmaVezPorRevisao) {
  const std::string antiga = "dazudir-a-d1-1712345678901";
  gravarConversa(antiga, "dazudir", 3, 500);
  gravarMensagem(antiga, "m1", "oi", 600);
  gravarMensagem(antiga, "m2", "olá, tudo bem?", 700, "assistant");
  // Recorded for the companion, but no longer on this computer.
  e.conversas["d1"] = "dazudir-a-d1-42";
  aberta = antiga;
  const auto d = dazudir("d1", "Lia");

  // Busy: left for a later ensure.
  ocupadas.insert(antiga);
  EXPECT_EQ(base::rodar(e.garantirConversa(d)), "dazudir-d1");
  EXPECT_TRUE(conversa(antiga));
  EXPECT_FALSE(e.legadoJaJuntado(antiga, 0));
  EXPECT_TRUE(e.legadoJaJuntado("dazudir-a-d1-42", 0));
  EXPECT_FALSE(e.legadoJaJuntado("dazudir-a-d1-42", 1));

  ocupadas.clear();
  EXPECT_EQ(base::rodar(e.garantirConversa(d)), "dazudir-d1");
  EXPECT_FALSE(conversa(antiga));
  EXPECT_EQ(idsDasMensagens("dazudir-d1"), (std::vector<std::string>{"dazudir-legado-m1", "dazudir-legado-m2"}));
  EXPECT_EQ(conversa("dazudir-d1")->createdAt, 500);
  EXPECT_TRUE(e.legadoJaJuntado(antiga, 3));
  EXPECT_FALSE(e.legadoJaJuntado(antiga, 4));
  EXPECT_EQ(reaberturas, (std::vector<std::string>{"dazudir-d1"}));

  // After a list load: the account learns the conversation id and gets the
  // taken-over messages once; those sent are marked synced.
  base::rodar(e._conciliarConversas("a"));
  EXPECT_EQ(nuvem.dazudir("d1")->value("conversa_id", ""), "dazudir-d1");
  EXPECT_EQ(e.porId("d1")->conversaId, "dazudir-d1");
  const auto importados = nuvem.recebidos()["importados"]["d1"];
  ASSERT_EQ(importados.size(), 1u);
  EXPECT_EQ(importados[0].size(), 2u);
  EXPECT_EQ(importados[0][1]["texto"], "olá, tudo bem?");
  for (const auto& m : mensagens("dazudir-d1")) EXPECT_EQ(m.syncState, "synced") << m.id();

  base::rodar(e._conciliarConversas("a"));
  EXPECT_EQ(nuvem.recebidos()["importados"]["d1"].size(), 1u);
  EXPECT_EQ(pedidosDe("POST", "/zu/dazudirs/d1/conversa"), 2);
  const auto cache = J::parse(guardado.at("dazudirs:a"));
  EXPECT_EQ(cache["legados_revisoes"][antiga], 3);
}

TEST_F(ConversaDaDazudir, MensagensAntigasVaoEmLotesDe50) {
  const auto d = dazudir("d1", "Lia", {{"conversa_id", "dazudir-d1"}});
  gravarConversa("dazudir-d1");
  for (int i = 0; i < 120; ++i)
    gravarMensagem("dazudir-d1", "dazudir-legado-" + std::to_string(1000 + i), "fala", 10000 + i);
  gravarMensagem("dazudir-d1", "dazudir-legado-vazia", "", 20000);
  gravarMensagem("dazudir-d1", "propria", "não é antiga", 20001);
  base::rodar(e._importarLegado(d));
  std::vector<std::size_t> lotes;
  for (const auto& l : nuvem.recebidos()["importados"]["d1"]) lotes.push_back(l.size());
  EXPECT_EQ(lotes, (std::vector<std::size_t>{50, 50, 20}));
  for (const auto& m : mensagens("dazudir-d1"))
    EXPECT_EQ(m.syncState, m.id() == "dazudir-legado-vazia" || m.id() == "propria" ? "local" : "synced") << m.id();
}

TEST_F(ConversaDaDazudir, RenomearAtualizaTituloEInstrucaoDaConversaAberta) {
  auto d = dazudir("d1", "Lia");
  ASSERT_EQ(base::rodar(e.garantirConversa(d)), "dazudir-d1");
  aberta = "dazudir-d1";
  d.nome = "Bia";
  d.objetivos.push_back({"o1", "Ler mais", false});
  base::rodar(e.atualizarInstrucao(d));
  const auto c = conversa("dazudir-d1");
  EXPECT_EQ(c->title, "Bia");
  EXPECT_EQ(c->systemPrompt, zerezi::instrucaoDaDazudir(d, d.aparencia));
  EXPECT_EQ(reaberturas, (std::vector<std::string>{"dazudir-d1"}));

  // Without a recorded conversation there is nothing to refresh.
  const auto outra = dazudir("d2", "Rui");
  base::rodar(e.atualizarInstrucao(outra));
  EXPECT_FALSE(conversa("dazudir-d2"));
}

// The upload rewrites the message with its cloud parts: the import marks
// that copy, and the parts the upload stored stay.
TEST_F(ConversaDaDazudir, AnexoEnviadoNaImportacaoNaoSePerde) {
  const auto d = dazudir("d1", "Lia", {{"conversa_id", "dazudir-d1"}});
  gravarConversa("dazudir-d1");
  auto comFoto = [](bool naNuvem) {
    zerezi::Message m("dazudir-legado-f", "dazudir-d1", "user",
                      {zerezi::ContentPart::text("olha"),
                       zerezi::ContentPart::image("image/png", "/tmp/f.png",
                                                  naNuvem ? std::optional<std::string>("nuvem-1") : std::nullopt, {},
                                                  {}, {}, false, naNuvem ? "cloud" : "local")},
                      10, 10);
    return m;
  };
  base::rodar(zerezi::Db::instance().upsertMessage(comFoto(false)));
  std::vector<std::string> remotas;
  auto ganchos = zerezi::conversa_da_conta::ganchos();
  ganchos.subirAnexos = [&](zerezi::Conversation, std::string remota, zerezi::Message) -> base::Tarefa<void> {
    remotas.push_back(remota);
    co_await zerezi::Db::instance().upsertMessage(comFoto(true));
  };
  zerezi::conversa_da_conta::usar(ganchos);
  base::rodar(e._importarLegado(d));
  EXPECT_EQ(remotas, (std::vector<std::string>{"remota-d1"}));
  const auto ms = mensagens("dazudir-d1");
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].syncState, "synced");
  EXPECT_TRUE(ms[0].images().at(0).naNuvem());
  EXPECT_EQ(nuvem.recebidos()["importados"]["d1"][0][0]["tem_anexos"], true);
}

TEST_F(ConversaDaDazudir, AFalhaDeUmaDazudirNaConciliacaoNaoParaAsOutras) {
  dazudir("d1", "Lia");
  dazudir("d2", "Rui");
  dazudir("d3", "Ana");
  gravarConversa("dazudir-d1");
  gravarConversa("dazudir-d2");
  nuvem.falhar("POST", "/d1/conversa", 500);
  base::rodar(e._conciliarConversas("a"));
  EXPECT_EQ(nuvem.dazudir("d1")->value("conversa_id", ""), "");
  EXPECT_EQ(nuvem.dazudir("d2")->value("conversa_id", ""), "dazudir-d2");
  EXPECT_EQ(e.conversaDe("d2"), std::optional<std::string>("dazudir-d2"));
  // Without a local conversation or a legacy one, nothing is made here.
  EXPECT_FALSE(conversa("dazudir-d3"));
  EXPECT_FALSE(e.conversaDe("d3"));
}

} // namespace teste_conversa
