// The inbox tools one call at a time, on a real store and the fake service:
// what is offered, the gate of the reads, finding a conversation, the texts
// the model reads, one day's messages, drafts and confirmed sends.
#include <gtest/gtest.h>

#include "data/banco/sqlite.hpp"
#include "tests/mensagens/ferramentas/apoio_ferramentas_de_mensagens.hpp"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using teste::kAgora;
using teste::kMeiaNoite;
using teste::kZap;
using zerezi::Capacidade;
using zerezi::FerramentasDeMensagens;
using zerezi::Permissao;

using FerramentasDaCaixa = teste::FerramentasDeMensagensTeste;

std::vector<std::string> nomes(const std::vector<zerezi::FerramentaSpec>& especs) {
  std::vector<std::string> r;
  for (const auto& e : especs) r.push_back(e.nome);
  return r;
}

bool contem(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

TEST_F(FerramentasDaCaixa, WhatIsOfferedFollowsTheAccountsTheirRolesAndTheCapability) {
  const std::vector<std::string> leituras{"mensagens_listar_conversas", "mensagens_ler_conversa", "mensagens_buscar",
                                          "mensagens_do_dia"};
  std::vector<std::string> todas = leituras;
  todas.insert(todas.end(), {"mensagens_rascunhar", "mensagens_enviar"});
  struct Caso {
    std::string contas;
    Permissao permissao;
    std::vector<std::string> oferecidas;
  };
  const std::vector<Caso> casos{
      {"[]", Permissao::perguntar, {}},
      {contas({{kZap, "whatsapp", "ver", "Loja"}}), Permissao::perguntar, leituras},
      {contas({{kZap, "whatsapp", "ver", "Loja"}, {"telegram:2", "telegram", "responder", "Bot"}}), Permissao::permitir,
       todas},
      {contas({{kZap, "whatsapp", "dono", "Loja"}}), Permissao::negar, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.contas);
    caixa->contas = caso.contas;
    carregar();
    permitir(caso.permissao);
    EXPECT_EQ(nomes(FerramentasDeMensagens::instance().especs()), caso.oferecidas);
  }

  // The schema keeps its keys in order; the descriptions are the system's own.
  caixa->contas = contas({{kZap, "whatsapp", "dono", "Loja"}});
  carregar();
  permitir(Permissao::perguntar);
  const auto especs = FerramentasDeMensagens::instance().especs();
  ASSERT_EQ(especs.size(), 6u);
  EXPECT_TRUE(contem(especs[0].descricao, "Use para \"quem me mandou mensagem\", \"tenho mensagens não lidas?\"."));
  EXPECT_EQ(
      especs[1].esquema.json().dump(),
      R"({"type":"object","properties":{"conversa":{"type":"string","description":"Id (número) ou nome do contato."},)"
      R"("conta":{"type":"string","description":"Id da conta (opcional, quando o contato está em mais de uma)."},)"
      R"("limite":{"type":"integer","minimum":1,"maximum":200}},"required":["conversa"]})");
  EXPECT_EQ(especs[3].esquema.json().dump(),
            R"({"type":"object","properties":{"dias_atras":{"type":"integer","minimum":0,"maximum":30,)"
            R"("description":"0 = hoje, 1 = ontem…"}},"required":[]})");
  EXPECT_TRUE(FerramentasDeMensagens::escreve("mensagens_enviar"));
  EXPECT_TRUE(FerramentasDeMensagens::escreve("mensagens_rascunhar"));
  EXPECT_FALSE(FerramentasDeMensagens::escreve("mensagens_do_dia"));
}

TEST_F(FerramentasDaCaixa, ACallWithoutAnAccountOrWithTheCapabilityDeniedReadsNothing) {
  caixa->contas = "[]";
  carregar();
  auto r = executar("mensagens_listar_conversas");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, "Mensagens não conectado");

  caixa->contas = contas({{kZap, "whatsapp", "dono", "Loja"}});
  carregar();
  permitir(Permissao::negar);
  r = executar("mensagens_enviar", {{"conversa", "5511"}, {"texto", "oi"}});
  EXPECT_EQ(r.rotulo, "Mensagens bloqueado");
  EXPECT_EQ(r.saida, "O acesso às Mensagens está bloqueado nas permissões.");
  EXPECT_TRUE(perguntas.empty());
  EXPECT_TRUE(envios().empty());

  permitir(Permissao::permitir);
  r = executar("mensagens_apagar_tudo");
  EXPECT_EQ(r.rotulo, "Desconhecida");
  EXPECT_EQ(r.saida, "Ferramenta desconhecida: mensagens_apagar_tudo.");
}

TEST_F(FerramentasDaCaixa, EachReadAsksTheGateWithItsOwnDetailAndARefusalReadsNothing) {
  conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60);
  responder = false;
  const std::vector<std::pair<std::string, ordered_json>> chamadas{
      {"mensagens_listar_conversas", ordered_json::object()},
      {"mensagens_ler_conversa", {{"conversa", "Ana"}}},
      {"mensagens_buscar", {{"consulta", "pedido"}}},
      {"mensagens_do_dia", ordered_json::object()},
  };
  for (const auto& [nome, args] : chamadas) {
    const auto r = executar(nome, args);
    EXPECT_FALSE(r.ok) << nome;
    EXPECT_EQ(r.rotulo, "Não autorizado") << nome;
    EXPECT_EQ(r.saida, "A pessoa não autorizou. Nada foi lido nem enviado.") << nome;
  }
  EXPECT_EQ(perguntas, (std::vector<std::string>{"mensagens listar conversas", "mensagens ler a conversa Ana",
                                                 "mensagens buscar \"pedido\"", "mensagens mensagens do dia"}));

  // Allowed, nobody is asked; a draft never passes the gate.
  perguntas.clear();
  permitir(Permissao::permitir);
  EXPECT_TRUE(executar("mensagens_listar_conversas").ok);
  permitir(Permissao::perguntar);
  EXPECT_TRUE(executar("mensagens_rascunhar", {{"conversa", "Ana"}, {"texto", "Já vejo!"}}).ok);
  EXPECT_TRUE(perguntas.empty());
}

TEST_F(FerramentasDaCaixa, AConversationIsFoundByIdPhoneExactNameOrPartOfTheName) {
  permitir(Permissao::permitir);
  caixa->contas = contas({{kZap, "whatsapp", "dono", "Loja"}, {"telegram:2", "telegram", "dono", "Bot"}});
  carregar();
  conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60);
  conversa(kZap, "1234567", "Bruno", kAgora - 120);
  conversa(kZap, "5511999990003", "Bruna", kAgora - 180);
  conversa("telegram:2", "77", "Ana", kAgora - 240);
  for (int i = 0; i < 6; ++i)
    conversa(kZap, "5521" + std::to_string(i), "Carla " + std::to_string(i), kAgora - 300 - i);

  struct Caso {
    json args;
    std::string achada; // the id found, or the failure the model reads
  };
  const std::vector<Caso> casos{
      {{{"conversa", "+55 (11) 99999-0001"}}, "5511999990001"},
      {{{"conversa", 5511999990001}}, "5511999990001"},
      {{{"conversa", "123-4567"}}, "Falhou: Não achei a conversa \"123-4567\" neste aparelho."},
      {{{"conversa", "1234567"}}, "1234567"},
      {{{"conversa", "  ANA  "}}, "77"},
      {{{"conversa", "ana"}, {"conta", kZap}}, "5511999990001"},
      {{{"conversa", "brun"}},
       "Falhou: Mais de uma conversa combina com \"brun\": Bruno (id 1234567, conta whatsapp:1); Bruna (id "
       "5511999990003, conta whatsapp:1). Passe o id e a conta."},
      {{{"conversa", "   "}}, "Falhou: Diga qual conversa."},
      {{{"conversa", "Ana"}, {"conta", "whatsapp:9"}}, "Falhou: Não achei a conversa \"Ana\" neste aparelho."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.args.dump());
    const auto r = executar("mensagens_ler_conversa", caso.args);
    if (caso.achada.starts_with("Falhou")) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.rotulo, "Falhou");
      EXPECT_EQ(r.saida, caso.achada);
    } else {
      EXPECT_TRUE(r.ok) << r.saida;
      EXPECT_TRUE(contem(r.saida, "(id " + caso.achada + ",")) << r.saida;
    }
  }
  // Many alike: five named, newest first.
  const auto r = executar("mensagens_ler_conversa", {{"conversa", "carla"}});
  EXPECT_EQ(r.saida, "Falhou: Mais de uma conversa combina com \"carla\": Carla 0 (id 55210, conta whatsapp:1); "
                     "Carla 1 (id 55211, conta whatsapp:1); Carla 2 (id 55212, conta whatsapp:1); Carla 3 (id 55213, "
                     "conta whatsapp:1); Carla 4 (id 55214, conta whatsapp:1). Passe o id e a conta.");
  // A number sent as text is a wrong call, not a limit.
  const auto errado = executar("mensagens_listar_conversas", {{"limite", "5"}});
  EXPECT_FALSE(errado.ok);
  EXPECT_EQ(errado.saida, "Falhou: Não consegui falar com o servidor. Tente de novo.");
}

TEST_F(FerramentasDaCaixa, TheListAndAConversationReadAsTheModelNeedsThem) {
  permitir(Permissao::permitir);
  conversa(kZap, "5511999990001", "Ana Souza", kMeiaNoite + 9 * 3600 + 5 * 60, kAgora - 3 * 3600 - 1, 2,
           "Cadê meu pedido?");
  conversa(kZap, "5511999990002", "Bruno", kMeiaNoite + 8 * 3600, kAgora - 86400, 0, "Obrigado");
  // The customer wrote last at 09:00: the window closes at 09:00 tomorrow.
  mensagem(kZap, "5511999990001", "m1", kMeiaNoite + 9 * 3600, "Cadê meu pedido?");
  mensagem(kZap, "5511999990001", "m2", kMeiaNoite + 9 * 3600 + 60, "Vou ver", "humano", true, "Rita");
  mensagem(kZap, "5511999990001", "m3", kMeiaNoite + 9 * 3600 + 120, "Saiu hoje", "ia");
  mensagem(kZap, "5511999990001", "m4", kMeiaNoite + 9 * 3600 + 180, "Obrigada", "humano", false, "Rita");

  auto r = executar("mensagens_listar_conversas");
  EXPECT_EQ(r.rotulo, "Listou 2 conversas");
  const std::string linhaDaAna = "- Ana Souza (id 5511999990001, conta whatsapp:1, WhatsApp · Loja) · 2 não lida(s) · "
                                 "01/01 09:05 · ";
  EXPECT_TRUE(r.saida.starts_with(linhaDaAna)) << r.saida;
  EXPECT_TRUE(contem(r.saida, "\n- Bruno (id 5511999990002, conta whatsapp:1, WhatsApp · Loja) · lida · 01/01 08:00"))
      << r.saida;

  struct Limite {
    json args;
    std::size_t linhas;
  };
  for (const auto& caso : std::vector<Limite>{{{{"limite", 0}}, 1},
                                              {{{"limite", 500}}, 2},
                                              {{{"limite", 1.9}}, 1},
                                              {{{"filtro", "nao_lidas"}}, 1},
                                              {{{"filtro", "atribuidas_a_mim"}}, 0}}) {
    r = executar("mensagens_listar_conversas", caso.args);
    const std::size_t n = r.rotulo == "Nenhuma conversa" ? 0 : std::count(r.saida.begin(), r.saida.end(), '\n') + 1;
    EXPECT_EQ(n, caso.linhas) << caso.args.dump();
  }

  // Assigned to the signed-in account, and to someone else.
  base::rodar(inbox->aplicar(json{{"t", "atribuicao"},
                                  {"conta", kZap},
                                  {"conversa", "5511999990002"},
                                  {"para", {{"id", contaAtual}, {"nome", "Eu Mesma"}}}}));
  base::rodar(inbox->aplicar(json{{"t", "atribuicao"},
                                  {"conta", kZap},
                                  {"conversa", "5511999990001"},
                                  {"para", {{"id", "outra"}, {"nome", "Rita"}}}}));
  r = executar("mensagens_listar_conversas", {{"filtro", "atribuidas_a_mim"}});
  EXPECT_EQ(r.rotulo, "Listou 1 conversas");
  EXPECT_TRUE(r.saida.starts_with("- Bruno (id 5511999990002,")) << r.saida;
  EXPECT_TRUE(r.saida.ends_with(" · atribuída a Eu Mesma")) << r.saida;
  EXPECT_TRUE(contem(executar("mensagens_listar_conversas").saida, " · atribuída a Rita\n- Bruno"));

  r = executar("mensagens_ler_conversa", {{"conversa", "ana"}, {"limite", 3}});
  EXPECT_EQ(r.rotulo, "Leu 3 mensagens de Ana Souza");
  EXPECT_EQ(r.saida,
            "Conversa com Ana Souza (id 5511999990001, conta whatsapp:1, WhatsApp · Loja). Janela de 24 h aberta "
            "(fecha em 23 h).\n"
            "01/01 09:01 [nota interna de Rita]: Vou ver\n"
            "01/01 09:02 IA: Saiu hoje\n"
            "01/01 09:03 Eu (Rita): Obrigada");
  r = executar("mensagens_ler_conversa", {{"conversa", "Bruno"}});
  EXPECT_EQ(r.saida, "Conversa com Bruno (id 5511999990002, conta whatsapp:1, WhatsApp · Loja). Janela de 24 h "
                     "FECHADA: só modelo aprovado.\n(sem mensagens neste aparelho)");

  r = executar("mensagens_buscar", {{"consulta", "PEDIDO"}});
  EXPECT_EQ(r.rotulo, "Achou 1");
  EXPECT_EQ(r.saida, "- Ana Souza (id 5511999990001): 01/01 09:00 Ana Souza: Cadê meu pedido?");
  r = executar("mensagens_buscar", {{"consulta", "xyz"}});
  EXPECT_EQ(r.rotulo, "Nada encontrado");
}

TEST_F(FerramentasDaCaixa, TheDayKeepsItsOwnMessagesGroupedAndSaysWhenItWasCut) {
  permitir(Permissao::permitir);
  // An account no longer connected wrote 700 messages early today: they must
  // not push this account's messages out of the day.
  for (int i = 0; i < 700; ++i) mensagem("telegram:antigo", "t1", "t" + std::to_string(i), kMeiaNoite + 10 + i, "x");
  conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60);
  mensagem(kZap, "5511999990001", "a1", kMeiaNoite + 8 * 3600, "Bom dia");
  mensagem(kZap, "5511999990002", "b1", kMeiaNoite + 8 * 3600 + 60, "Oi, sou o Bruno");
  mensagem(kZap, "5511999990001", "a2", kMeiaNoite + 9 * 3600, "Meu pedido?");
  mensagem(kZap, "5511999990001", "ontem", kMeiaNoite - 60, "de ontem");

  for (const json& args : {json::object(), json{{"dias_atras", -3}}}) {
    const auto r = executar("mensagens_do_dia", args);
    EXPECT_EQ(r.rotulo, "3 mensagens do dia");
    EXPECT_EQ(r.saida, "## Ana Souza (id 5511999990001, conta whatsapp:1)\n"
                       "01/01 08:00 Ana Souza: Bom dia\n"
                       "01/01 09:00 Ana Souza: Meu pedido?\n"
                       "## +5511999990002 (id 5511999990002, conta whatsapp:1)\n"
                       "01/01 08:01 +5511999990002: Oi, sou o Bruno");
  }
  auto r = executar("mensagens_do_dia", {{"dias_atras", 1}});
  EXPECT_EQ(r.saida, "## Ana Souza (id 5511999990001, conta whatsapp:1)\n31/12 23:59 Ana Souza: de ontem");
  r = executar("mensagens_do_dia", {{"dias_atras", 2}});
  EXPECT_EQ(r.rotulo, "Dia vazio");
  EXPECT_EQ(r.saida, "Nenhuma mensagem nesse dia.");

  // A day past the ceiling shows its earliest 600 and says so.
  for (int i = 0; i < 620; ++i)
    mensagem(kZap, "5511999990009", "c" + std::to_string(i), kMeiaNoite + 10 * 3600 + i, "n" + std::to_string(i));
  r = executar("mensagens_do_dia");
  EXPECT_EQ(r.rotulo, "600 mensagens do dia");
  EXPECT_TRUE(contem(r.saida, "Ana Souza: Bom dia"));
  EXPECT_TRUE(contem(r.saida, ": n596\n"));
  EXPECT_FALSE(contem(r.saida, ": n597"));
  EXPECT_TRUE(r.saida.ends_with("\n(O dia passa de 600 mensagens neste aparelho: estas são só as 600 primeiras. Para o "
                                "resto, leia cada conversa com mensagens_ler_conversa.)"))
      << r.saida.substr(r.saida.size() - 200);
}

TEST_F(FerramentasDaCaixa, ADraftIsStoredAndAnnouncedAndNothingLeaves) {
  conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60);
  const auto revisao = inbox->revisao();
  auto r = executar("mensagens_rascunhar", {{"conversa", "Ana"}, {"texto", "Seu pedido sai hoje."}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, "Rascunho para Ana Souza");
  EXPECT_EQ(r.saida, "Rascunho pronto na conversa com Ana Souza, em Mensagens. NADA foi enviado: a pessoa revisa e "
                     "envia ela mesma.");
  EXPECT_EQ(base::rodar(banco()->conversa(kZap, "5511999990001"))->rascunho, "Seu pedido sai hoje.");
  EXPECT_GT(inbox->revisao(), revisao);

  r = executar("mensagens_rascunhar", {{"conversa", "Ana"}, {"texto", "  "}});
  EXPECT_EQ(r.saida, "Falhou: Rascunho vazio.");
  EXPECT_EQ(base::rodar(banco()->conversa(kZap, "5511999990001"))->rascunho, "Seu pedido sai hoje.");
  EXPECT_TRUE(envios().empty());
}

TEST_F(FerramentasDaCaixa, ASendAlwaysAsksAndLeavesOnlyOnYes) {
  conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60);
  const ordered_json args{{"conversa", "Ana"}, {"texto", "Seu pedido sai hoje."}};
  const std::string pergunta = "mensagens [CONFIRMAÇÃO OBRIGATÓRIA — mensagem para um contato]\nEnviar pelo WhatsApp "
                               "(Loja) para Ana Souza (+5511999990001):\n\nSeu pedido sai hoje.";

  responder = false;
  auto r = executar("mensagens_enviar", args);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, "Envio cancelado");
  EXPECT_EQ(r.saida, "A pessoa não confirmou. Nada foi enviado.");
  EXPECT_TRUE(envios().empty());
  EXPECT_TRUE(base::rodar(banco()->mensagens(kZap, "5511999990001", 10)).empty());
  ASSERT_EQ(perguntas.size(), 1u);
  EXPECT_EQ(perguntas[0].substr(0, 10), pergunta.substr(0, 10));
  auto h = zerezi::Permissoes::instance().historico();
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h[0].capacidade, "mensagens");
  EXPECT_EQ(h[0].detalhe, "enviar para Ana Souza");
  EXPECT_EQ(h[0].resultado, "envio negado");
  // With nobody to ask, nothing leaves either.
  zerezi::Permissoes::instance().aoPerguntar = {};
  EXPECT_EQ(executar("mensagens_enviar", args).rotulo, "Envio cancelado");
  EXPECT_TRUE(envios().empty());
  zerezi::Permissoes::instance().aoPerguntar = [this](Capacidade, std::string pedido) -> base::Tarefa<bool> {
    perguntas.push_back("mensagens " + pedido);
    co_return responder;
  };

  // Allowed or asked, the person confirms every send.
  for (const Permissao p : {Permissao::permitir, Permissao::perguntar}) {
    permitir(p);
    perguntas.clear();
    responder = true;
    r = executar("mensagens_enviar", args);
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(r.rotulo, "Enviou para Ana Souza");
    ASSERT_EQ(perguntas.size(), 1u);
  }
  EXPECT_EQ(perguntas[0], pergunta);
  EXPECT_EQ(zerezi::Permissoes::instance().historico()[0].resultado, "envio aprovado uma vez");
  const auto corpos = envios();
  ASSERT_EQ(corpos.size(), 2u);
  EXPECT_EQ(corpos[0]["texto"], "Seu pedido sai hoje.");
  EXPECT_EQ(corpos[0]["pela_ia"], true);
  // The answer names the new message, and the store keeps it as the AI's.
  EXPECT_TRUE(r.saida.starts_with("Enviada para Ana Souza (\"wamid.")) << r.saida;
  const auto guardadas = base::rodar(banco()->mensagens(kZap, "5511999990001", 10));
  ASSERT_EQ(guardadas.size(), 2u);
  EXPECT_TRUE(guardadas[1].pelaIa);
}

TEST_F(FerramentasDaCaixa, NothingLeavesWithoutAReplyRoleAnEmptyTextOrAClosedWindow) {
  caixa->contas = contas({{kZap, "whatsapp", "responder", "Loja"},
                          {"instagram:3", "instagram", "responder", "Perfil"},
                          {"telegram:2", "telegram", "ver", "Bot"}});
  carregar();
  conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60, kAgora - 86400 - 1);
  conversa(kZap, "5511999990002", "Bruno", kAgora - 60, kAgora - 86400 + 1);
  conversa("instagram:3", "ig1", "Carla", kAgora - 60, kAgora - 86400 - 1);
  conversa("telegram:2", "77", "Davi", kAgora - 60);
  struct Caso {
    ordered_json args;
    std::string rotulo, saida;
  };
  const std::vector<Caso> casos{
      {{{"conversa", "Ana"}, {"texto", "oi"}},
       "Fora da janela de 24 h",
       "Já passaram 24 horas desde a última mensagem de Ana Souza. Pela regra da Meta, agora só um modelo aprovado "
       "pode ser enviado — a pessoa escolhe o modelo na conversa, em Mensagens. Nada foi enviado."},
      {{{"conversa", "Carla"}, {"texto", "oi"}},
       "Fora da janela de 24 h",
       "Já passaram 24 horas desde a última mensagem de Carla. Pela regra da Meta, no Instagram agora só uma PESSOA "
       "pode responder (atendimento humano, até 7 dias); a IA não envia. Nada foi enviado."},
      {{{"conversa", "Davi"}, {"texto", "oi"}},
       "Sem permissão para responder",
       "A pessoa só pode VER esta caixa; quem compartilhou não liberou responder."},
      {{{"conversa", "Bruno"}, {"texto", " \n "}}, "Falhou", "Falhou: Mensagem vazia."},
  };
  for (const auto& caso : casos) {
    const auto r = executar("mensagens_enviar", caso.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.rotulo, caso.rotulo);
    EXPECT_EQ(r.saida, caso.saida);
  }
  EXPECT_TRUE(perguntas.empty());
  EXPECT_TRUE(envios().empty());
  // One second left in the window is still open.
  EXPECT_TRUE(executar("mensagens_enviar", {{"conversa", "Bruno"}, {"texto", "oi"}}).ok);
  EXPECT_EQ(envios().size(), 1u);
}

TEST_F(FerramentasDaCaixa, ASendWhoseLocalCopyFailsStillSaysItWasSent) {
  conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60);
  // While the person reads the preview the store starts refusing new messages.
  const std::string caminho = banco()->caminho();
  antesDeResponder = [caminho] {
    zerezi::sqlite::Conexao outra(caminho, zerezi::sqlite::Modo::leituraEEscrita);
    outra.executar("CREATE TRIGGER recusar BEFORE INSERT ON mensagens BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
  };
  const auto r = executar("mensagens_enviar", {{"conversa", "Ana"}, {"texto", "Seu pedido sai hoje."}});
  EXPECT_TRUE(r.ok) << r.saida;
  EXPECT_EQ(r.rotulo, "Enviou para Ana Souza");
  EXPECT_TRUE(contem(r.saida, "Enviada para Ana Souza (\"wamid.")) << r.saida;
  EXPECT_TRUE(contem(r.saida, "A cópia local neste aparelho falhou")) << r.saida;
  EXPECT_TRUE(contem(r.saida, "Não envie de novo.")) << r.saida;
  EXPECT_EQ(envios().size(), 1u);
}

} // namespace
