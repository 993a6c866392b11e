// The local conversation controller against the fake service and a real store.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "mensagens/estado/origens_e_midia.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/controle/apoio_controle.hpp"

namespace teste_controle {
namespace {

using zerezi::ErroDeArgumentoConversa;

TEST_F(BaseDoControle, SemContaNinguemAgeEOEstadoEOPadrao) {
  conta.clear();
  auto& c = controle("whatsapp:1");
  EXPECT_FALSE(c.atual());
  EXPECT_FALSE(c.conta());
  const std::vector<std::pair<const char*, std::function<base::Tarefa<void>()>>> recusadas = {
      {"abrir", [&] { return c.abrir(); }},
      {"ler", [&]() -> base::Tarefa<void> { co_await c.ler(10); }},
      {"rascunho", [&]() -> base::Tarefa<void> { co_await c.guardarRascunho("a", ""); }},
      {"fixar", [&] { return c.fixar("m1"); }},
      {"texto", [&]() -> base::Tarefa<void> { co_await c.enviarTexto("oi", "", ""); }},
      {"modelos", [&]() -> base::Tarefa<void> { co_await c.carregarModelos(); }},
      {"assumir", [&] { return c.assumir(); }},
      {"pessoas", [&]() -> base::Tarefa<void> { co_await c.pessoasAtribuicao(); }},
  };
  for (const auto& [nome, op] : recusadas) EXPECT_EQ(falha(op()), recusa()) << nome;
  EXPECT_THROW(c.atendimento(), zerezi::ErroDeEstadoConversa);
  // These never refuse: a closing view must always be able to call them.
  EXPECT_NO_THROW(c.digitando(true, "qualquer"));
  EXPECT_NO_THROW(c.pararDigitacao());
  EXPECT_NO_THROW(c.fechar());
  EXPECT_EQ(falha(c.registrarFalhaRascunho()), "");
  const auto op = c.operacional();
  EXPECT_FALSE(op.precisa);
  EXPECT_EQ(op.modoEscolhido, "padrao");
  EXPECT_EQ(op.modoEfetivo, (zerezi::ModoEfetivoAtendimento{}));
  EXPECT_TRUE(servico.pedidos().size() <= 1u); // only the account list of the set-up
  c.dispose();
  c.dispose();
}

TEST_F(BaseDoControle, PaginaInvalidaAntesDeQualquerAcesso) {
  conta.clear(); // not current either: the argument is checked first
  auto& c = controle("whatsapp:1");
  for (auto [limite, antes] : {std::pair{0, 0L}, {-3, 0L}, {10, -1L}}) {
    try {
      base::rodar(c.ler(limite, antes));
      ADD_FAILURE() << limite << " " << antes;
    } catch (const ErroDeArgumentoConversa& e) {
      EXPECT_STREQ(e.what(), "pagina_invalida");
    }
  }
}

TEST_F(BaseDoControle, ContaQueSomeOuMudaDeCanalDeixaDeSerAtual) {
  auto& c = controle("whatsapp:1");
  ASSERT_TRUE(c.atual());
  EXPECT_EQ(c.alvo().contaZerezi, "u1");
  int avisos = 0;
  c.adicionarOuvinte([&] { ++avisos; });

  caixa->contas = json::array({{{"id", "messenger:2"}, {"canal", "messenger"}, {"papel", "dono"}}}).dump();
  base::rodar(estado().carregar());
  EXPECT_FALSE(c.atual());
  EXPECT_GE(avisos, 1);

  caixa->contas = json::array({{{"id", "whatsapp:1"}, {"canal", "telegram"}, {"papel", "dono"}}}).dump();
  base::rodar(estado().carregar());
  EXPECT_FALSE(c.atual());

  caixa->contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}}}).dump();
  base::rodar(estado().carregar());
  EXPECT_TRUE(c.atual());

  // A change of signed-in account ends it for good.
  conta = "u2";
  EXPECT_FALSE(c.atual());
  conta = "u1";
  zerezi::MensagensApi::esquecer();
  EXPECT_FALSE(c.atual());

  const int depois = avisos;
  c.dispose();
  estado().avisarMudanca();
  EXPECT_EQ(avisos, depois);
}

TEST_F(BaseDoControle, LerPaginaEFixada) {
  conversa("whatsapp:1", "c1", 60);
  for (int i = 1; i <= 5; ++i) gravar(mensagem("whatsapp:1", "c1", "m" + std::to_string(i), 1000 + i));
  gravar(mensagem("whatsapp:1", "c9", "outra", 1003));
  auto& c = controle("whatsapp:1");
  auto l = base::rodar(c.ler(2));
  ASSERT_TRUE(l);
  ASSERT_TRUE(l->conversa);
  ASSERT_EQ(l->mensagens.size(), 2u);
  EXPECT_EQ(l->mensagens[0].id, "m4");
  EXPECT_EQ(l->mensagens[1].id, "m5");
  EXPECT_EQ(l->revisao, c.revisao());
  auto antes = base::rodar(c.ler(10, 1003));
  ASSERT_EQ(antes->mensagens.size(), 2u);
  EXPECT_EQ(antes->mensagens[1].id, "m2");

  base::rodar(c.fixar("m3"));
  auto fixada = base::rodar(c.ler(1));
  ASSERT_TRUE(fixada->fixada);
  EXPECT_EQ(fixada->fixada->id, "m3");
  // A message of another conversation cannot be pinned here.
  EXPECT_NE(falha(c.fixar("outra")), "");
  base::rodar(c.fixar(""));
  EXPECT_FALSE(base::rodar(c.ler(1))->fixada);
}

TEST_F(BaseDoControle, RascunhoSoSobreOEsperado) {
  conversa("whatsapp:1", "c1", 60);
  auto& c = controle("whatsapp:1");
  EXPECT_TRUE(base::rodar(c.guardarRascunho("primeiro", "")));
  EXPECT_THROW(base::rodar(c.guardarRascunho("segundo", "outro")), zerezi::ConflitoRascunhoConversa);
  EXPECT_TRUE(base::rodar(c.guardarRascunho("segundo", "primeiro")));
  EXPECT_EQ(base::rodar(c.ler(1))->conversa->rascunho, "segundo");
}

TEST_F(BaseDoControle, JanelaDeRespostaPorCanal) {
  const std::string fechada = zerezi::t(std::string("A janela de resposta deste contato está fechada."));
  struct Caso {
    const char* nome;
    std::string caixa;
    std::int64_t idade; // of the last customer message; negative: none
    std::string texto;  // the failure of a text ("" when it goes)
    bool humano;        // sent as a person's reply
  };
  const Caso casos[] = {
      {"whatsapp within 24 h", "whatsapp:1", 3600, "", false},
      {"whatsapp after 25 h", "whatsapp:1", 25 * 3600, fechada, false},
      {"whatsapp without any customer message", "whatsapp:1", -1, fechada, false},
      {"messenger 3 days later goes as a person", "messenger:2", 3 * 86400, "", true},
      {"messenger 8 days later", "messenger:2", 8 * 86400, fechada, false},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string id = "j" + std::to_string(++n);
    conversa(c.caixa, id, c.idade);
    auto& ctl = controle(c.caixa, id);
    servico.esquecerPedidos();
    EXPECT_EQ(falha(ctl.enviarTexto("olá", "", "")), c.texto);
    const auto enviados = pedidosPara("/conversa/" + id + "/texto");
    ASSERT_EQ(enviados.size(), c.texto.empty() ? 1u : 0u);
    if (c.texto.empty()) {
      EXPECT_EQ(json::parse(enviados[0].corpo).value("tag", "") == "HUMAN_AGENT", c.humano);
    }
    // A note never depends on the window.
    servico.responder("POST", "/zu/mensagens/conta/" + c.caixa + "/conversa/" + id + "/nota",
                      fakes::RespostaDoServico{200, R"({"ok":true})"});
    auto nota = base::rodar(ctl.enviarNota("interna", {}));
    EXPECT_FALSE(nota.mensagem);
  }
}

TEST_F(BaseDoControle, TextoAceitoFicaGuardadoUmaVez) {
  conversa("whatsapp:1", "c1", 60);
  auto& c = controle("whatsapp:1");
  EXPECT_EQ(falha(c.enviarTexto("  \n ", "", "")), "texto_vazio");
  auto r = base::rodar(c.enviarTexto(" oi ", "", ""));
  ASSERT_TRUE(r.mensagem);
  EXPECT_FALSE(r.intencaoJaGuardada);
  EXPECT_FALSE(r.falhaPersistenciaLocal);
  EXPECT_EQ(json::parse(pedidosPara("/conversa/c1/texto").at(0).corpo)["texto"], " oi ");
  auto l = base::rodar(c.ler(10));
  ASSERT_EQ(l->mensagens.size(), 1u);
  EXPECT_EQ(l->mensagens[0].id, r.mensagem->id);
  // A reply to a message of another conversation is refused before sending.
  gravar(mensagem("whatsapp:1", "c2", "de-outra", 10));
  EXPECT_EQ(falha(c.enviarTexto("oi", "de-outra", "")), recusa());
  EXPECT_EQ(pedidosPara("/conversa/c1/texto").size(), 1u);
}

TEST_F(BaseDoControle, TrocaDeContaDuranteOEnvioNaoGravaNemRepete) {
  conversa("whatsapp:1", "c1", 60);
  auto& c = controle("whatsapp:1");
  const std::string rota = "/zu/mensagens/conta/whatsapp:1/conversa/c1/texto";
  servico.reterRespostas("POST", rota);
  std::exception_ptr erro;
  bool fim = false;
  base::disparar(
      [](zerezi::ControleConversaLocal& c, std::exception_ptr& erro, bool& fim) -> base::Tarefa<void> {
        try {
          co_await c.enviarTexto("oi", "", "");
        } catch (...) {
          erro = std::current_exception();
        }
        fim = true;
      }(c, erro, fim),
      "envio");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  conta = "u2";
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  ASSERT_TRUE(erro);
  EXPECT_THROW(std::rethrow_exception(erro), zerezi::ContaMudou);
  EXPECT_EQ(pedidosPara("/conversa/c1/texto").size(), 1u);
  conta = "u1";
  zerezi::MensagensApi::esquecer();
  auto& outro = controle("whatsapp:1");
  EXPECT_TRUE(base::rodar(outro.ler(10))->mensagens.empty());
}

TEST_F(BaseDoControle, SemDireitoDeResponderOEnvioERecusado) {
  conversa("telegram:3", "c1", 60);
  auto& c = controle("telegram:3");
  ASSERT_TRUE(c.atual());
  EXPECT_EQ(falha(c.enviarTexto("oi", "", "")), recusa());
  EXPECT_NO_THROW(c.digitando(true, "invalido")); // a reader's typing is silently ignored
  EXPECT_TRUE(pedidosPara("/texto").empty());
}

TEST_F(BaseDoControle, DigitandoSoComEstadoConhecido) {
  auto& c = controle("whatsapp:1");
  EXPECT_THROW(c.digitando(true, "pensando"), ErroDeArgumentoConversa);
  EXPECT_NO_THROW(c.digitando(true, "gravando"));
  EXPECT_NO_THROW(c.pararDigitacao());
}

TEST_F(BaseDoControle, ModelosOfertasValemUmaVezPor120s) {
  conversa("whatsapp:1", "c1", 40 * 3600); // window closed: templates still go
  json modelos = json::array();
  modelos.push_back({{"nome", "boas"}, {"idioma", "pt_BR"}, {"texto", "Oi {{1}}, {{ 1 }}! Pedido {{2}}"},
                     {"variaveis", 2}, {"suportado", true}, {"status", "APPROVED"}});
  for (int i = 0; i < 199; ++i)
    modelos.push_back({{"nome", "m" + std::to_string(i)}, {"variaveis", 0}, {"suportado", true}, {"status", "APPROVED"}});
  servico.modelosNasMensagens("whatsapp:1", modelos.dump(), "Aviso do serviço");
  auto& c = controle("whatsapp:1");
  auto relogio = std::chrono::steady_clock::now();
  c.usarRelogio([&] { return relogio; });

  auto primeira = base::rodar(c.carregarModelos());
  ASSERT_EQ(primeira.modelos.size(), 128u);
  EXPECT_EQ(primeira.aviso, std::optional<std::string>("Aviso do serviço"));
  auto segunda = base::rodar(c.carregarModelos());
  EXPECT_EQ(falha(c.enviarModelo(primeira.modelos[0].capacidade, {"Ana", "7"})), "opcao_nao_oferecida");

  const auto& boas = segunda.modelos[0];
  ASSERT_EQ(boas.nome, "boas");
  // A blank value is refused and the token stays usable.
  EXPECT_EQ(falha(c.enviarModelo(boas.capacidade, {"a", " "})), recusa());
  EXPECT_EQ(falha(c.enviarModelo(boas.capacidade, {"a"})), recusa());
  servico.esquecerPedidos();
  auto envio = base::rodar(c.enviarModelo(boas.capacidade, {" {{2}} ", "7"}));
  ASSERT_TRUE(envio.mensagem);
  const auto corpo = json::parse(pedidosPara("/conversa/c1/modelo").at(0).corpo);
  // Both forms of placeholder 1 are filled; a value that holds a placeholder stays as typed.
  EXPECT_EQ(corpo["previa"], "Oi {{2}}, {{2}}! Pedido 7");
  EXPECT_EQ(falha(c.enviarModelo(boas.capacidade, {"a", "b"})), "opcao_nao_oferecida");

  relogio += std::chrono::seconds(121);
  EXPECT_EQ(falha(c.enviarModelo(segunda.modelos[1].capacidade, {})), "opcao_expirada");
  relogio -= std::chrono::seconds(60); // the expired offer was dropped whole
  EXPECT_EQ(falha(c.enviarModelo(segunda.modelos[2].capacidade, {})), "opcao_expirada");
}

TEST_F(BaseDoControle, NotaComMencoes) {
  conversa("whatsapp:1", "c1", 60);
  auto& c = controle("whatsapp:1");
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas",
                    fakes::RespostaDoServico{200, R"({"pessoas":[{"id":"p1"},{"id":7},{"id":""}]})"});
  servico.responder("POST", "/zu/mensagens/atendimento/conta/whatsapp:1/conversa/c1/nota",
                    [](const fakes::PedidoAoServico& p) {
                      auto corpo = json::parse(p.corpo);
                      json nota = {{"conta", "whatsapp:1"}, {"conversa", "c1"}, {"id", "nota-1"}, {"ts", 5},
                                   {"texto", corpo["texto"]}, {"interna", true}};
                      return fakes::RespostaDoServico{200, json{{"nota", nota}}.dump()};
                    });
  EXPECT_EQ(falha(c.enviarNota("oi", {"p1", "p1"})), "mencoes_invalidas");
  EXPECT_EQ(falha(c.enviarNota("oi", {"p1", "p9"})), "pessoa_nao_oferecida");
  EXPECT_EQ(falha(c.enviarNota(" ", {})), "texto_vazio");
  auto r = base::rodar(c.enviarNota("veja @p1", {"p1", "7"}));
  ASSERT_TRUE(r.mensagem);
  EXPECT_TRUE(r.mensagem->minha);
  const auto corpo = json::parse(pedidosPara("/atendimento/conta/whatsapp:1/conversa/c1/nota").at(0).corpo);
  EXPECT_EQ(corpo["mencoes"], json::array({"p1", "7"}));
  EXPECT_FALSE(corpo.contains("bridge_chatwoot_v1"));
}

TEST_F(BaseDoControle, AnexosLimitesEMidiaPrivada) {
  const std::string semAnexos = zerezi::t(std::string("Este canal não permite anexos."));
  conversa("whatsapp:1", "c1", 60);
  auto& c = controle("whatsapp:1");
  EXPECT_EQ(falha(c.enviarAnexo("", "", "image/png", "a.png", false)), semAnexos);
  EXPECT_EQ(falha(c.enviarAnexo(std::string(16 * 1024 * 1024 + 1, 'x'), "", "image/png", "a.png", false)), semAnexos);
  auto r = base::rodar(c.enviarAnexo(std::string(16 * 1024 * 1024, 'x'), "", "application/pdf", "a.pdf", false));
  ASSERT_TRUE(r.mensagem);
  ASSERT_FALSE(r.mensagem->midiaId.empty());
  const auto arquivo = zerezi::arquivoDaMidia("whatsapp:1", r.mensagem->midiaId);
  struct stat st{};
  ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(arquivo.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(base::rodar(c.obterMidia(r.mensagem->id)).size(), 16u * 1024 * 1024);
}

TEST_F(BaseDoControle, ArquivoParaSistemaNomeSeguroEPrivado) {
  conversa("whatsapp:1", "c1", 60);
  auto& c = controle("whatsapp:1");
  struct Caso {
    std::string nome, mime, esperado;
  };
  const std::string longo(200, 'a');
  const Caso casos[] = {
      {"..\\..\\etc/pa:ss?.txt", "text/plain", "pa_ss_.txt"},
      {"..", "application/pdf; q=1", "arquivo.pdf"},
      {"", "audio/ogg", "arquivo.ogg"},
      {longo + ".pdf", "application/pdf", std::string(124, 'a') + ".pdf"},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ++n;
    auto m = mensagem("whatsapp:1", "c1", "f" + std::to_string(n), 100 + n);
    m.midiaId = "midia-" + std::to_string(n);
    m.midiaNome = caso.nome;
    m.midiaMime = caso.mime;
    m.tipo = "document";
    gravar(m);
    servico.midiaNasMensagens("whatsapp:1", m.midiaId, "conteudo " + std::to_string(n));
    const std::string caminho = base::rodar(c.arquivoParaSistema(m.id));
    const auto base = zerezi::arquivoDaMidia("whatsapp:1", m.midiaId).string();
    EXPECT_EQ(caminho, base + "--" + caso.esperado);
    std::ifstream f(caminho, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "conteudo " + std::to_string(n));
    struct stat st{};
    ASSERT_EQ(::stat(caminho.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST_F(BaseDoControle, PonteDoSiteSemMencoesNemAnexosNemModelos) {
  caixa->contas = json::array({{{"id", "site:cw.2.3"}, {"canal", "site"}, {"papel", "dono"}, {"bridge_chatwoot", true}}})
                      .dump();
  base::rodar(estado().carregar());
  conversa("site:cw.2.3", "41", 60);
  auto& c = controle("site:cw.2.3", "41");
  ASSERT_TRUE(c.atual());

  servico.responder("POST", "/zu/mensagens/conta/site:cw.2.3/conversa/41/nota",
                    fakes::RespostaDoServico{200, R"({"ok":true})"});
  auto nota = base::rodar(c.enviarNota("para a equipe", {"p1"}));
  EXPECT_FALSE(nota.mensagem);
  EXPECT_TRUE(pedidosPara("/pessoas").empty());
  const auto corpo = json::parse(pedidosPara("/conversa/41/nota").at(0).corpo);
  EXPECT_FALSE(corpo.contains("mencoes"));
  EXPECT_EQ(corpo["bridge_chatwoot_v1"], true);

  EXPECT_EQ(falha(c.enviarAnexo("bytes", "", "image/png", "a.png", false)),
            zerezi::t(std::string("Este canal não permite anexos.")));
  EXPECT_EQ(falha(c.carregarModelos()), recusa());
  EXPECT_EQ(falha(c.pessoasAtribuicao()), recusa());

}

TEST_F(BaseDoControle, EnvioAceitoSemDireitoNoFimNaoERepetidoNemDadoComoFalho) {
  conversa("whatsapp:1", "c1", 60);
  auto& c = controle("whatsapp:1");
  const std::string rota = "/zu/mensagens/conta/whatsapp:1/conversa/c1/texto";
  servico.reterRespostas("POST", rota);
  std::exception_ptr erro;
  bool fim = false;
  base::disparar(
      [](zerezi::ControleConversaLocal& c, std::exception_ptr& erro, bool& fim) -> base::Tarefa<void> {
        try {
          co_await c.enviarTexto("oi", "", "");
        } catch (...) {
          erro = std::current_exception();
        }
        fim = true;
      }(c, erro, fim),
      "envio");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  // While the service accepts it, the user loses the right to answer here.
  caixa->contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "ver"}}}).dump();
  base::rodar(estado().carregar());
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  ASSERT_TRUE(erro);
  EXPECT_THROW(std::rethrow_exception(erro), zerezi::IntencaoConversaConsumida);
  EXPECT_EQ(pedidosPara("/conversa/c1/texto").size(), 1u);

  // A refusal of the service passes through as it is, and nothing retries it.
  caixa->contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}}}).dump();
  base::rodar(estado().carregar());
  servico.falharNasMensagens(503, R"({"error":{"message":"fora do ar"}})", 1, "/texto");
  try {
    base::rodar(c.enviarTexto("de novo", "", ""));
    ADD_FAILURE() << "a refused send succeeded";
  } catch (...) {
    EXPECT_EQ(zerezi::textoDoErroDeMensagens(std::current_exception()), "fora do ar");
  }
  EXPECT_EQ(pedidosPara("/conversa/c1/texto").size(), 2u);
}

} // namespace
} // namespace teste_controle
