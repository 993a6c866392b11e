#include <chrono>

#include "tests/dazudirs/conversa/apoio_conversa.hpp"

namespace teste_conversa {

using namespace std::chrono_literals;

TEST_F(ConversaDaDazudir, RelatoriosChegamUmaVezNaConversaETodosSaoConfirmados) {
  dazudir("d1", "Lia", {{"conversa_id", "dazudir-d1"}});
  dazudir("d2", "Rui");
  gravarConversa("dazudir-d1");
  gravarMensagem("dazudir-d1", "a1", "Bom  dia,   ANA!", 100, "assistant");
  aberta = "dazudir-d1";
  nuvem.oferecerRelatorio("d1", {{"id", 1}, {"titulo", "Preço"}, {"texto", "Caiu 10%"}, {"quando", 1712345678}});
  nuvem.oferecerRelatorio("d1", {{"id", "2"}, {"titulo", "Nada"}, {"texto", " [SEM_NOVIDADE] "}});
  nuvem.oferecerRelatorio("d1", {{"id", 3}, {"titulo", "Bom dia,"}, {"texto", "Ana!"}});
  nuvem.oferecerRelatorio("d1", {{"id", 4}, {"titulo", "Sem data"}, {"texto", "Corpo"}, {"quando", 0}});

  // Two callers share one pull: one GET per companion.
  int prontas = 0;
  auto puxar = [](zerezi::DazudirsEstado& e, int& prontas) -> base::Tarefa<void> {
    co_await e.puxarRelatorios();
    ++prontas;
  };
  const std::int64_t antes = g_get_real_time() / 1000;
  base::disparar(puxar(e, prontas), "primeira");
  base::disparar(puxar(e, prontas), "segunda");
  ASSERT_TRUE(teste::esperarAte([&] { return prontas == 2; }));
  EXPECT_EQ(pedidosDe("GET", "/zu/dazudirs/d1/relatorios"), 1);
  EXPECT_EQ(pedidosDe("GET", "/zu/dazudirs/d2/relatorios"), 1);
  EXPECT_FALSE(e.relatoriosEmCurso);

  const auto ms = mensagens("dazudir-d1");
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(ms[0].id(), "a1");
  EXPECT_EQ(ms[1].id(), "dazudir-relatorio-d1-1");
  EXPECT_EQ(ms[1].text(), "Preço\n\nCaiu 10%");
  EXPECT_EQ(ms[1].role, "assistant");
  EXPECT_EQ(ms[1].createdAt, 1712345678000);
  EXPECT_EQ(ms[1].syncState, "local");
  EXPECT_EQ(ms[2].id(), "dazudir-relatorio-d1-4");
  EXPECT_GE(ms[2].createdAt, antes);
  EXPECT_EQ(nuvem.recebidos()["confirmados"]["d1"], nlohmann::json::parse(R"([["1","2","3","4"]])"));
  EXPECT_FALSE(nuvem.recebidos()["confirmados"].contains("d2"));
  EXPECT_EQ(reaberturas, (std::vector<std::string>{"dazudir-d1"}));

  // Offered again (a confirmation that did not arrive): confirmed, not written twice.
  nuvem.oferecerRelatorio("d1", {{"id", 1}, {"titulo", "Preço"}, {"texto", "Caiu 10%"}, {"quando", 1712345678}});
  base::rodar(e.puxarRelatorios());
  EXPECT_EQ(mensagens("dazudir-d1").size(), 3u);
  EXPECT_EQ(nuvem.recebidos()["confirmados"]["d1"].size(), 2u);

  // Delivered inside the chat by the account: no pull at all.
  e.relatoriosNoChat = true;
  base::rodar(e.puxarRelatorios());
  EXPECT_EQ(pedidosDe("GET", "/zu/dazudirs/d1/relatorios"), 2);
}

TEST_F(ConversaDaDazudir, RelatorioSemConversaGanhaUma) {
  dazudir("d1", "Lia");
  nuvem.oferecerRelatorio("d1", {{"id", "x"}, {"titulo", "T"}, {"texto", "Corpo"}});
  base::rodar(e.puxarRelatorios());
  EXPECT_EQ(idsDasMensagens("dazudir-d1"), (std::vector<std::string>{"dazudir-relatorio-d1-x"}));
  EXPECT_EQ(conversa("dazudir-d1")->origem, "dazudir");
}

TEST_F(ConversaDaDazudir, PuxadaQueFalhaOuMudaDeContaNaoEscreveNemConfirma) {
  struct Caso {
    const char* nome;
    bool falhar;
  } casos[] = {{"o serviço falha", true}, {"a conta muda durante o pedido", false}};
  for (const auto& c : casos) {
    limparMotor();
    e.contaAtual = conta = "a";
    dazudir("d1", "Lia", {{"conversa_id", "dazudir-f1"}});
    gravarConversa("dazudir-f1");
    nuvem.oferecerRelatorio("d1", {{"id", 9}, {"titulo", "T"}, {"texto", c.nome}});
    std::string erro = "não terminou";
    auto puxar = [](zerezi::DazudirsEstado& e, std::string& erro) -> base::Tarefa<void> {
      try {
        co_await e.puxarRelatorios();
        erro.clear();
      } catch (const std::exception& x) {
        erro = x.what();
      }
    };
    if (c.falhar) {
      nuvem.falhar("GET", "/relatorios", 503);
      base::rodar(puxar(e, erro));
      EXPECT_FALSE(erro.empty()) << c.nome;
    } else {
      servico.responder(
          "GET", "/zu/dazudirs/d1/relatorios",
          fakes::RespostaDoServico{200, R"({"relatorios":[{"id":9,"titulo":"T","texto":"t"}]})", {}, 300ms});
      base::disparar(puxar(e, erro), "puxada");
      ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("GET", "/zu/dazudirs/d1/relatorios") > 0; })) << c.nome;
      conta = "b";
      ASSERT_TRUE(teste::esperarAte([&] { return erro != "não terminou"; })) << c.nome;
      EXPECT_EQ(erro, "") << c.nome;
    }
    EXPECT_TRUE(mensagens("dazudir-f1").empty()) << c.nome;
    EXPECT_FALSE(nuvem.recebidos()["confirmados"].contains("d1")) << c.nome;
    EXPECT_FALSE(e.relatoriosEmCurso) << c.nome;
    servico.esquecerPedidos();
  }
}

TEST_F(ConversaDaDazudir, AtividadeVaiEmLotesDe20EFicaGuardadaAteSerAceita) {
  dazudir("d1", "Lia");
  auto entrada = [](int i, std::string titulo = {}) {
    zerezi::AtividadeDaDazudir a;
    a.titulo = titulo.empty() ? "t" + std::to_string(i) : titulo;
    a.tipo = "rotina";
    a.onde = "pc";
    a.quando = 1700000000 + i;
    return a;
  };
  // Offline: each entry shows at once and stays queued, in the cache too.
  nuvem.falhar("POST", "/atividade", 503, "fora", 45);
  for (int i = 0; i < 45; ++i) EXPECT_FALSE(falhaDe(e.relatarAtividade("d1", entrada(i))).empty()) << i;
  EXPECT_EQ(e.atividadesPendentes["d1"].size(), 45u);
  EXPECT_EQ(e.porId("d1")->atividade.front().titulo, "t44");
  EXPECT_EQ(J::parse(guardado.at("dazudirs:a"))["atividades_pendentes"]["d1"].size(), 45u);
  EXPECT_FALSE(nuvem.recebidos()["atividade"].contains("d1"));

  base::rodar(e._enviarAtividade());
  std::vector<std::size_t> lotes;
  for (const auto& l : nuvem.recebidos()["atividade"]["d1"]) lotes.push_back(l.size());
  EXPECT_EQ(lotes, (std::vector<std::size_t>{20, 20, 5}));
  EXPECT_EQ(nuvem.recebidos()["atividade"]["d1"][0][0]["titulo"], "t0");
  EXPECT_TRUE(e.atividadesPendentes["d1"].empty());
  EXPECT_TRUE(J::parse(guardado.at("dazudirs:a"))["atividades_pendentes"]["d1"].empty());

  // A long title goes cut; the entry is sent at once when the service answers.
  base::rodar(e.relatarAtividade("d1", entrada(0, std::string(200, 'x'))));
  EXPECT_EQ(nuvem.recebidos()["atividade"]["d1"].back()[0]["titulo"], std::string(140, 'x'));
}

TEST_F(ConversaDaDazudir, ACentesimaPrimeiraAtividadePendenteEmpurraAMaisAntiga) {
  dazudir("d1", "Lia");
  nuvem.falhar("POST", "/atividade", 503, "fora", 101);
  for (int i = 0; i < 101; ++i) {
    zerezi::AtividadeDaDazudir a;
    a.titulo = "t" + std::to_string(i);
    falhaDe(e.relatarAtividade("d1", a));
  }
  ASSERT_EQ(e.atividadesPendentes["d1"].size(), 100u);
  EXPECT_EQ(e.atividadesPendentes["d1"].front().json()["titulo"], "t1");
  EXPECT_EQ(e.porId("d1")->atividade.size(), 100u);
  EXPECT_EQ(e.porId("d1")->atividade.front().titulo, "t100");

  conta = "";
  EXPECT_EQ(falhaDe(e.relatarAtividade("d1", {})), "Entre na sua conta Zerezi.");
}

// Entries queued while a send waits push sent ones out of the full queue:
// the answer removes only what it carried, so none of the others is lost.
TEST_F(ConversaDaDazudir, AtividadeQueChegaDuranteOEnvioNaoSePerde) {
  dazudir("d1", "Lia");
  auto entrada = [](int i) {
    zerezi::AtividadeDaDazudir a;
    a.titulo = "t" + std::to_string(i);
    return a;
  };
  nuvem.falhar("POST", "/atividade", 503, "fora", 100);
  for (int i = 0; i < 100; ++i) falhaDe(e.relatarAtividade("d1", entrada(i)));
  servico.esquecerPedidos();
  servico.responder("POST", "/zu/dazudirs/d1/atividade", fakes::RespostaDoServico{200, "{}", {}, 200ms});

  bool acabou = false;
  auto enviar = [](zerezi::DazudirsEstado& e, bool& acabou) -> base::Tarefa<void> {
    co_await e._enviarAtividade();
    acabou = true;
  };
  base::disparar(enviar(e, acabou), "envio");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("POST", "/zu/dazudirs/d1/atividade") == 1; }));
  for (int i = 100; i < 105; ++i) base::disparar(e.relatarAtividade("d1", entrada(i)), "nova atividade");
  ASSERT_TRUE(teste::esperarAte([&] { return acabou; }, 10s));
  teste::esvaziar();

  std::vector<std::string> enviados;
  for (const auto& p : servico.pedidos())
    if (p.metodo == "POST" && p.caminho == "/zu/dazudirs/d1/atividade") {
      const J corpo = J::parse(p.corpo);
      for (const auto& item : corpo["itens"]) enviados.push_back(item["titulo"]);
    }
  std::vector<std::string> esperados;
  for (int i = 0; i < 105; ++i) esperados.push_back("t" + std::to_string(i));
  EXPECT_EQ(enviados, esperados);
  EXPECT_TRUE(e.atividadesPendentes["d1"].empty());
}

} // namespace teste_conversa
