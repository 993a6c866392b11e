// The local controller's offers of people, transfers and destinations, the
// website-chat actions, reactions and the AI help.
#include "tests/mensagens/controle/apoio_controle.hpp"

namespace teste_controle {
namespace {

using zerezi::ErroDeArgumentoConversa;

const std::string kSite = "site:w0123456789abcdef";

class AcoesDoControle : public BaseDoControle {
protected:
  void SetUp() override {
    BaseDoControle::SetUp();
    caixa->contas = json::array({
                                    {{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"apelido", "Loja"}},
                                    {{"id", "messenger:2"}, {"canal", "messenger"}, {"papel", "responder"}},
                                    {{"id", "telegram:3"}, {"canal", "telegram"}, {"papel", "ver"}},
                                    {{"id", kSite}, {"canal", "site"}, {"papel", "dono"}},
                                    {{"id", "site:w0123456789ABCDEF"}, {"canal", "site"}, {"papel", "dono"}},
                                    {{"id", "site:w0123456789abcde"}, {"canal", "site"}, {"papel", "dono"}},
                                    {{"id", "site:w0123456789abcdef0"}, {"canal", "site"}, {"papel", "dono"}},
                                    {{"id", "site:cw.2.3"}, {"canal", "site"}, {"papel", "dono"}, {"bridge_chatwoot", true}},
                                })
                        .dump();
    base::rodar(estado().carregar());
  }
};

TEST_F(AcoesDoControle, SoOSiteDiretoTemRotasDeSite) {
  const std::string rota = "/zu/mensagens/site/w0123456789abcdef/conversa/c1";
  servico.responder("GET", rota,
                    fakes::RespostaDoServico{200, R"({"conversa":{"t":"estado","conta":")" + kSite +
                                                      R"(","conversa":"c1","estado":"pessoa"}})"});
  for (const std::string id : {"site:w0123456789ABCDEF", "site:w0123456789abcde", "site:w0123456789abcdef0"}) {
    auto& c = controle(id);
    ASSERT_TRUE(c.atual()) << id;
    EXPECT_EQ(falha(c.lerEstadoSite()), "") << id; // quietly nothing
    EXPECT_EQ(falha(c.reabrirSite()), recusa()) << id;
    EXPECT_EQ(falha(c.transferenciasSite()), recusa()) << id;
  }
  EXPECT_TRUE(pedidosPara("/conversa/c1").empty());
  auto& c = controle(kSite);
  const auto revisao = c.revisao();
  EXPECT_EQ(falha(c.lerEstadoSite()), "");
  EXPECT_EQ(pedidosPara("/site/w0123456789abcdef/conversa/c1").size(), 1u);
  EXPECT_GT(c.revisao(), revisao);
}

TEST_F(AcoesDoControle, AcoesDeSiteEnviamOMotivoEConferemAResposta) {
  const std::string rota = "/zu/mensagens/site/w0123456789abcdef/conversa/c1";
  std::string outra = "c1";
  servico.responder("POST", rota, [&](const fakes::PedidoAoServico&) {
    return fakes::RespostaDoServico{
        200, json{{"conversa", {{"t", "estado"}, {"conta", kSite}, {"conversa", outra}, {"estado", "concluida"}}}}.dump()};
  });
  auto& c = controle(kSite);
  EXPECT_EQ(falha(c.concluirSite(zerezi::MotivoConclusaoConversa::semResposta)), "");
  EXPECT_EQ(json::parse(pedidosPara("/conversa/c1").back().corpo),
            (json{{"acao", "concluir"}, {"motivo", "sem_resposta"}}));
  EXPECT_EQ(falha(c.etiquetar({"  vip ", "", "novo", "vip"})), "");
  EXPECT_EQ(json::parse(pedidosPara("/conversa/c1").back().corpo),
            (json{{"acao", "etiquetas"}, {"etiquetas", {"vip", "novo", "vip"}}}));
  // An answer about another conversation is refused and nothing is applied.
  outra = "c2";
  const auto revisao = c.revisao();
  EXPECT_EQ(falha(c.spamSite()), recusa());
  EXPECT_EQ(c.revisao(), revisao);
}

TEST_F(AcoesDoControle, PessoasOferecidasEAtribuicao) {
  json pessoas = json::array();
  pessoas.push_back({{"user_id", "x"}, {"papel", "ver"}});
  pessoas.push_back({{"id", "u1"}, {"papel", "dono"}, {"name", "Eu"}});
  for (int i = 0; i < 200; ++i) pessoas.push_back({{"user_id", i}, {"papel", "responder"}});
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas",
                    fakes::RespostaDoServico{200, json{{"pessoas", pessoas}}.dump()});
  servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversa/c1/atribuir",
                    fakes::RespostaDoServico{200, R"({"ok":true})"});
  auto& c = controle("whatsapp:1");
  auto lista = base::rodar(c.pessoasAtribuicao());
  ASSERT_EQ(lista.size(), 127u); // with the hidden entry that unassigns, 128
  EXPECT_EQ(lista[0].nome, "Eu");
  EXPECT_TRUE(lista[0].souEu);
  EXPECT_EQ(lista[1].nome, "0");
  EXPECT_FALSE(lista[1].souEu);

  EXPECT_EQ(falha(c.atribuir(lista[1].capacidade)), "");
  EXPECT_EQ(json::parse(pedidosPara("/atribuir").back().corpo), (json{{"user_id", "0"}}));
  EXPECT_EQ(falha(c.atribuir(lista[1].capacidade)), "opcao_nao_oferecida");
  EXPECT_EQ(falha(c.atribuir("")), "");
  EXPECT_EQ(json::parse(pedidosPara("/atribuir").back().corpo), (json{{"user_id", ""}}));
}

TEST_F(AcoesDoControle, AtribuicaoRespondidaAvisaQuemOuve) {
  json pessoas = json::array({{{"user_id", "b1"}, {"papel", "responder"}, {"nome", "Bia"}}});
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas",
                    fakes::RespostaDoServico{200, json{{"pessoas", pessoas}}.dump()});
  servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversa/c1/atribuir",
                    fakes::RespostaDoServico{200, R"({"ok":true,"para":{"user_id":"b1","nome":"Bia"}})"});
  auto& c = controle("whatsapp:1");
  auto lista = base::rodar(c.pessoasAtribuicao());
  ASSERT_FALSE(lista.empty());
  int avisos = 0;
  const auto id = c.adicionarOuvinte([&] { ++avisos; });
  EXPECT_EQ(falha(c.atribuir(lista[0].capacidade)), "");
  c.removerOuvinte(id);
  // The header follows the controller: without a notice it kept the old assignment.
  EXPECT_GT(avisos, 0);
  ASSERT_TRUE(c.operacional().atribuida.has_value());
  EXPECT_EQ(c.operacional().atribuida->json().value("nome", ""), "Bia");
}

// Taking the assignment away shows at once, as giving it does; an answer
// that says nothing of "para" leaves it for the queue.
TEST_F(AcoesDoControle, DesatribuicaoAparecendoNaHora) {
  json pessoas = json::array({{{"user_id", "b1"}, {"papel", "responder"}, {"nome", "Bia"}}});
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas",
                    fakes::RespostaDoServico{200, json{{"pessoas", pessoas}}.dump()});
  auto& c = controle("whatsapp:1");
  struct Caso {
    const char* resposta;
    bool aindaAtribuida;
  };
  for (const Caso& caso : {Caso{R"({"ok":true,"para":null})", false}, Caso{R"({"ok":true})", true}}) {
    SCOPED_TRACE(caso.resposta);
    servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversa/c1/atribuir",
                      fakes::RespostaDoServico{200, R"({"ok":true,"para":{"user_id":"b1","nome":"Bia"}})"});
    auto lista = base::rodar(c.pessoasAtribuicao());
    ASSERT_FALSE(lista.empty());
    ASSERT_EQ(falha(c.atribuir(lista[0].capacidade)), "");
    ASSERT_TRUE(c.operacional().atribuida.has_value());

    servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversa/c1/atribuir",
                      fakes::RespostaDoServico{200, caso.resposta});
    int avisos = 0;
    const auto id = c.adicionarOuvinte([&] { ++avisos; });
    EXPECT_EQ(falha(c.atribuir("")), "");
    c.removerOuvinte(id);
    EXPECT_EQ(c.operacional().atribuida.has_value(), caso.aindaAtribuida);
    if (!caso.aindaAtribuida) {
      EXPECT_GT(avisos, 0);
    }
  }
}

TEST_F(AcoesDoControle, TransferenciasPorTipoAte128) {
  json resposta = {{"departamentos", json::array()}, {"pessoas", json::array()}, {"agentes", json::array()}};
  for (int i = 0; i < 100; ++i) resposta["departamentos"].push_back({{"id", i}, {"nome", "D" + std::to_string(i)}});
  resposta["pessoas"].push_back({{"id", "leitor"}, {"papel", "ver"}});
  resposta["pessoas"].push_back({{"id", json::array()}, {"papel", "dono"}});
  for (int i = 0; i < 100; ++i) resposta["pessoas"].push_back({{"user_id", "p" + std::to_string(i)}, {"papel", "responder"}});
  resposta["agentes"].push_back({{"id", "a1"}});
  servico.responder("GET", "/zu/mensagens/site/w0123456789abcdef/transferencias",
                    fakes::RespostaDoServico{200, resposta.dump()});
  servico.responder("POST", "/zu/mensagens/site/w0123456789abcdef/conversa/c1",
                    fakes::RespostaDoServico{200, R"({"ok":true})"});
  auto& c = controle(kSite);
  auto lista = base::rodar(c.transferenciasSite());
  ASSERT_EQ(lista.size(), 128u);
  EXPECT_EQ(lista[99].tipo, zerezi::TipoTransferenciaConversa::departamento);
  EXPECT_EQ(lista[100].tipo, zerezi::TipoTransferenciaConversa::pessoa);
  EXPECT_EQ(lista[127].tipo, zerezi::TipoTransferenciaConversa::pessoa);
  EXPECT_EQ(falha(c.transferirSite(lista[3].capacidade)), "");
  EXPECT_EQ(json::parse(pedidosPara("/conversa/c1").back().corpo), (json{{"acao", "transferir"}, {"departamento", 3}}));
  EXPECT_EQ(falha(c.transferirSite(lista[100].capacidade)), "");
  EXPECT_EQ(json::parse(pedidosPara("/conversa/c1").back().corpo), (json{{"acao", "transferir"}, {"pessoa", "p0"}}));
}

TEST_F(AcoesDoControle, ReacaoSoDasSeteEAntesDeTudo) {
  conversa("whatsapp:1", "c1", 40 * 3600); // closed window
  auto& c = controle("whatsapp:1");
  EXPECT_EQ(falha(c.reagir("nao-existe", "\xF0\x9F\x98\x80")), "reacao_invalida");
  EXPECT_EQ(falha(c.reagir("nao-existe", "\xE2\x9D\xA4")), "reacao_invalida"); // the heart without its selector
  EXPECT_EQ(falha(c.reagir("nao-existe", "")), zerezi::t(std::string("A janela de resposta deste contato está fechada.")));
}

TEST_F(AcoesDoControle, DestinosDeEncaminhamento) {
  conversa("whatsapp:1", "c1", 60);
  conversa("whatsapp:1", "aberta", 3600, "Aberta");
  conversa("whatsapp:1", "fechada", 30 * 3600);
  conversa("messenger:2", "m1", 60, "Do Messenger");
  conversa("telegram:3", "t1", 60);
  auto texto = mensagem("whatsapp:1", "c1", "wamid.1", 10);
  texto.tipo = "text";
  gravar(texto);
  auto outro = mensagem("whatsapp:1", "c1", "wamid.2", 11);
  outro.tipo = "document";
  outro.midiaId = "midia-2";
  outro.midiaNome = "nota.pdf";
  outro.midiaMime = "application/pdf";
  gravar(outro);
  conversa("site:cw.2.3", "77", 60, "Rita");
  auto& c = controle("whatsapp:1");
  auto nomesDe = [](const std::vector<zerezi::DestinoDaConversa>& destinos) {
    std::vector<std::string> nomes;
    for (const auto& d : destinos) nomes.push_back(d.nome + "/" + d.origem);
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  };
  // Never the conversation itself, a closed window, nor where the user only reads;
  // a file never goes to the bridged site chat.
  EXPECT_EQ(nomesDe(base::rodar(c.destinosEncaminhamento("wamid.2"))),
            (std::vector<std::string>{"Aberta/Loja", "Do Messenger/messenger"}));
  auto destinos = base::rodar(c.destinosEncaminhamento("wamid.1"));
  EXPECT_EQ(nomesDe(destinos), (std::vector<std::string>{"Aberta/Loja", "Do Messenger/messenger", "Rita/site"}));
  std::erase_if(destinos, [](const auto& d) { return d.origem == "site"; });

  // A token offered for another message is refused and kept.
  EXPECT_EQ(falha(c.encaminhar("wamid.2", destinos[0].capacidade)), "destino_nao_oferecido");
  auto r = base::rodar(c.encaminhar("wamid.1", destinos[0].capacidade));
  ASSERT_TRUE(r.mensagem);
  EXPECT_FALSE(r.intencaoJaGuardada);
  EXPECT_EQ(falha(c.encaminhar("wamid.1", destinos[0].capacidade)), "opcao_nao_oferecida");
}

TEST_F(AcoesDoControle, ResumoESugestoesUsamOTrechoSemNotas) {
  conversa("whatsapp:1", "c1", 60);
  for (int i = 1; i <= 300; ++i) gravar(mensagem("whatsapp:1", "c1", "m" + std::to_string(i), i, i % 2 == 0));
  auto nota = mensagem("whatsapp:1", "c1", "n1", 301, true);
  nota.interna = true;
  gravar(nota);
  servico.responder("POST", "/zu/mensagens/ia/resumir", fakes::RespostaDoServico{200, R"({"resumo":"Tudo certo"})"});
  servico.responder("POST", "/zu/mensagens/ia/sugerir",
                    fakes::RespostaDoServico{200, R"({"sugestoes":["Olá", "   ", " Tchau "]})"});
  auto& c = controle("whatsapp:1");
  EXPECT_EQ(base::rodar(c.resumir()), "Tudo certo");
  auto corpo = json::parse(pedidosPara("/ia/resumir").at(0).corpo);
  ASSERT_EQ(corpo["trecho"].size(), 159u); // the newest 160, less the note
  EXPECT_EQ(corpo["trecho"].back()["texto"], "texto m300");
  EXPECT_EQ(corpo["trecho"].back()["minha"], true);
  EXPECT_EQ(corpo["trecho"].front()["autor"], "humano"); // m142, the user's
  EXPECT_EQ(corpo["conta"], "whatsapp:1");
  EXPECT_EQ(base::rodar(c.sugerir()), (std::vector<std::string>{"Olá", " Tchau "}));
  EXPECT_EQ(json::parse(pedidosPara("/ia/sugerir").at(0).corpo)["trecho"].size(), 39u);
}

TEST_F(AcoesDoControle, AtendenteAtravesDoControleComSeusDireitos) {
  std::vector<std::pair<std::string, json>> pedidos;
  atendente.usarPedido([&](std::string m, std::string c, zerezi::ValorJson corpo) -> base::Tarefa<zerezi::ValorJson> {
    pedidos.emplace_back(m + " " + c, json(corpo.json()));
    if (c.ends_with("/modo")) co_return zerezi::ValorJson(nlohmann::ordered_json{{"aviso", "Fora do horário"}});
    if (c.ends_with("/etiquetas")) co_return zerezi::ValorJson(nlohmann::ordered_json{{"etiquetas", corpo.json()["etiquetas"]}});
    co_return zerezi::ValorJson(nlohmann::ordered_json::object());
  });
  auto& dono = controle("whatsapp:1");
  auto& responde = controle("messenger:2");
  int avisos = 0;
  dono.adicionarOuvinte([&] { ++avisos; });

  base::rodar(dono.assumir());
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].first, "POST /atendente/conta/whatsapp%3A1/conversa/c1/assumir");
  EXPECT_GE(avisos, 1);
  auto op = dono.operacional();
  ASSERT_TRUE(op.precisa);
  EXPECT_EQ(op.precisa->json()["motivo"], "manual");
  EXPECT_TRUE(op.modoEfetivo.precisaDeVoce);

  // Only who administers the inbox may let the AI answer by itself.
  EXPECT_EQ(falha(responde.definirModo(zerezi::ModoIaConversa::automatico)), recusa());
  EXPECT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(base::rodar(responde.definirModo(zerezi::ModoIaConversa::sugerir)),
            std::optional<std::string>("Fora do horário"));
  EXPECT_EQ(pedidos.back().second, (json{{"modo", "sugerir"}}));
  EXPECT_EQ(responde.operacional().modoEscolhido, "sugerir");

  base::rodar(dono.etiquetar({" vip ", " ", "novo"}));
  EXPECT_EQ(pedidos.back().second, (json{{"etiquetas", {"vip", "novo"}}}));
  EXPECT_EQ(dono.operacional().etiquetas, (std::vector<std::string>{"vip", "novo"}));

  // A controller that is no longer current shows nothing of what the attendant knows.
  caixa->contas = json::array({{{"id", "messenger:2"}, {"canal", "messenger"}, {"papel", "responder"}}}).dump();
  base::rodar(estado().carregar());
  op = dono.operacional();
  EXPECT_FALSE(op.precisa);
  EXPECT_TRUE(op.etiquetas.empty());
  EXPECT_EQ(falha(dono.devolver()), recusa());
}

} // namespace
} // namespace teste_controle
