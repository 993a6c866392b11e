// The person and other conversations, through the executor: a question that
// waits for its answer (and never disturbs anyone from background work), a
// new-chat card, a message to another chat and the work plan.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/conversa/conversa_ferramentas.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/perguntas_a_pessoa.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/comum/store_nos_servicos.hpp"

namespace {

using nlohmann::ordered_json;
using zerezi::Acao;
using zerezi::Capacidade;
using zerezi::ChamadaDeFerramenta;
using zerezi::Ferramentas;
using zerezi::PerguntaParaPessoa;
using zerezi::PerguntasAPessoa;

class FerramentasDeConversa : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::registrarFerramentasDeConversa();
    Ferramentas::instance().vizinhos.autorizar = [this](Capacidade c, std::string pedido) -> base::Tarefa<void> {
      portao.push_back(c);
      if (negar) throw zerezi::SemPermissao(c, pedido);
      co_return;
    };
  }
  void TearDown() override {
    Ferramentas::instance().vizinhos = {};
    Ferramentas::instance().entregarEmOutroChat = nullptr;
    PerguntasAPessoa::instance().mostrarPergunta = nullptr;
    zerezi::registroDeConvitesDeChat() = nullptr;
    std::erase_if(zerezi::Tarefas::instance().lista, [](const zerezi::Tarefa& t) { return t.id == "trab-1"; });
  }

  std::unique_ptr<zerezi::Store> store_ = teste::storeSemArquivo();
  teste::StoreNosServicos<zerezi::Permissoes, zerezi::Tarefas, Ferramentas> uso_{
      *store_, zerezi::Permissoes::instance(), zerezi::Tarefas::instance(), Ferramentas::instance()};

  static Acao executar(const std::string& nome, ordered_json args, std::string conversa = "c1") {
    ChamadaDeFerramenta chamada;
    chamada.conversaId = std::move(conversa);
    return base::rodar(Ferramentas::instance().executar(nome, zerezi::ValorJson(std::move(args)), std::move(chamada)));
  }

  // The person, played by a fixed answer (none: closes the question).
  void pessoaResponde(std::optional<std::string> resposta) {
    PerguntasAPessoa::instance().mostrarPergunta =
        [this, resposta](PerguntaParaPessoa p) -> base::Tarefa<std::optional<std::string>> {
      perguntas.push_back(std::move(p));
      co_return resposta;
    };
  }

  std::vector<Capacidade> portao;
  bool negar = false;
  std::vector<PerguntaParaPessoa> perguntas;
};

const ordered_json kPergunta = {{"pergunta", " Qual banco? "}, {"opcoes", {"Postgres", "SQLite"}}};

TEST_F(FerramentasDeConversa, AQuestionTellsAChosenOptionFromAFreeAnswerAndFromNoAnswer) {
  struct Caso {
    const char* nome;
    bool comTela;
    std::optional<std::string> resposta;
    std::string rotulo;
    std::string texto;
  };
  const std::string semResposta = "). Não pergunte de novo: siga com a opção mais segura e reversível entre "
                                  "\"Postgres\", \"SQLite\" e diga claramente, na resposta, qual escolheu e por quê.";
  const Caso casos[] = {
      {"an option, letter for letter", true, "SQLite", "Pessoa respondeu: SQLite", "A pessoa escolheu: \"SQLite\"."},
      {"same word, other case", true, "sqlite", "Pessoa respondeu: sqlite",
       "A pessoa respondeu com texto livre (fora das opções): \"sqlite\"."},
      {"a long free answer", true, std::string(60, 'a'), "Pessoa respondeu: " + std::string(51, 'a') + "...",
       "A pessoa respondeu com texto livre (fora das opções): \"" + std::string(60, 'a') + "\"."},
      {"closed", true, std::nullopt, "Sem resposta da pessoa",
       "Ninguém pode responder agora (a pessoa não respondeu a tempo ou fechou a pergunta" + semResposta},
      {"blank", true, "   ", "Sem resposta da pessoa",
       "Ninguém pode responder agora (a pessoa não respondeu a tempo ou fechou a pergunta" + semResposta},
      {"no screen", false, std::nullopt, "Sem resposta da pessoa",
       "Ninguém pode responder agora (não há tela para perguntar nesta execução" + semResposta},
  };
  for (const auto& caso : casos) {
    perguntas.clear();
    if (caso.comTela) {
      pessoaResponde(caso.resposta);
    } else {
      PerguntasAPessoa::instance().mostrarPergunta = nullptr;
    }
    const Acao a = executar("perguntar_a_pessoa", kPergunta);
    EXPECT_TRUE(a.ok) << caso.nome;
    EXPECT_EQ(a.rotulo, caso.rotulo) << caso.nome;
    EXPECT_EQ(a.texto, caso.texto) << caso.nome;
    EXPECT_EQ(a.detalhe, "Qual banco?") << caso.nome;
    if (caso.comTela) {
      ASSERT_EQ(perguntas.size(), 1u) << caso.nome;
      EXPECT_EQ(perguntas[0].pergunta, "Qual banco?");
      EXPECT_EQ(perguntas[0].opcoes, (std::vector<std::string>{"Postgres", "SQLite"}));
      EXPECT_EQ(perguntas[0].conversaId, "c1");
    }
  }
  EXPECT_EQ(portao, std::vector<Capacidade>(std::size(casos), Capacidade::agentes));
}

TEST_F(FerramentasDeConversa, ANonsenseQuestionOrAWorkersQuestionNeverReachesThePerson) {
  pessoaResponde("Postgres");
  const std::pair<ordered_json, std::string> invalidas[] = {
      {{{"pergunta", "  "}, {"opcoes", {"a", "b"}}}, "Informe a pergunta."},
      {{{"pergunta", "x"}, {"opcoes", {"a"}}}, "opcoes precisa ter de 2 a 6 textos distintos (chegaram 1)."},
      {{{"pergunta", "x"}, {"opcoes", {"a", "b", "c", "d", "e", "f", "g"}}},
       "opcoes precisa ter de 2 a 6 textos distintos (chegaram 7)."},
      {{{"pergunta", "x"}, {"opcoes", {"a", " A "}}}, "opcoes precisa ter de 2 a 6 textos distintos (chegaram 1)."},
      {{{"pergunta", "x"}, {"opcoes", {"a", ""}}}, "opcoes precisa ter de 2 a 6 textos distintos (chegaram 1)."},
      {{{"pergunta", "x"}, {"opcoes", {"a", std::string(201, 'b')}}},
       "Cada opção deve ser curta (até 200 caracteres). Explique o contexto na pergunta, não no botão."},
      {{{"pergunta", "x"}}, "opcoes precisa ser uma lista de 2 a 6 textos curtos."},
      {{{"pergunta", "x"}, {"opcoes", "a, b"}}, "opcoes precisa ser uma lista de 2 a 6 textos curtos."},
  };
  for (const auto& [args, erro] : invalidas) {
    const Acao a = executar("perguntar_a_pessoa", args);
    EXPECT_FALSE(a.ok) << args.dump();
    EXPECT_EQ(a.texto, "Erro em perguntar_a_pessoa: " + erro) << args.dump();
  }
  EXPECT_TRUE(perguntas.empty());

  zerezi::Tarefa trabalhador;
  trabalhador.id = "trab-1";
  trabalhador.agente = true;
  trabalhador.conversaId = "c1";
  trabalhador.conversaFilhaId = "filha-1";
  zerezi::Tarefas::instance().lista.push_back(trabalhador);
  for (const char* conversa : {"filha-1", " trab-1 "}) {
    const Acao a = executar("perguntar_a_pessoa", kPergunta, conversa);
    EXPECT_TRUE(a.ok);
    EXPECT_TRUE(a.texto.starts_with(
        "Ninguém pode responder agora (este trabalho roda em segundo plano, sem ninguém olhando)."))
        << a.texto;
  }
  EXPECT_TRUE(perguntas.empty()) << "background work asks nobody";

  negar = true;
  EXPECT_TRUE(executar("perguntar_a_pessoa", kPergunta).rotulo.starts_with("Recusado"));
  EXPECT_TRUE(perguntas.empty()) << "a refused capability asks nobody";
}

TEST_F(FerramentasDeConversa, OnlyAFalseForbidsAFreeAnswer) {
  pessoaResponde("Postgres");
  const std::pair<ordered_json, bool> casos[] = {
      {nullptr, true}, {true, true}, {false, false}, {"FALSE", false}, {"não", true}, {0, true},
  };
  for (const auto& [valor, permite] : casos) {
    perguntas.clear();
    ordered_json args = kPergunta;
    if (!valor.is_null()) args["permitir_outra"] = valor;
    executar("perguntar_a_pessoa", args);
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(perguntas[0].permitirOutra, permite) << valor.dump();
  }
}

TEST_F(FerramentasDeConversa, APlanCountsItsDoneStepsAndMarksEachState) {
  const Acao a = executar("plano_de_trabalho", {{"passos",
                                                 {{{"texto", "Ler"}, {"estado", "feito"}},
                                                  {{"texto", " Editar "}, {"estado", "fazendo"}},
                                                  "não é passo",
                                                  {{"texto", "  "}, {"estado", "feito"}},
                                                  {{"texto", "Testar"}, {"estado", "bloqueado"}}}}});
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.rotulo, "Plano: 1/3");
  EXPECT_EQ(a.texto, "[x] Ler\n[>] Editar\n[ ] Testar");
  EXPECT_EQ(a.detalhe, "3 passos");
  for (const ordered_json& vazio : {ordered_json::object(), ordered_json{{"passos", ordered_json::array()}},
                                    ordered_json{{"passos", {{{"texto", ""}}}}}}) {
    const Acao v = executar("plano_de_trabalho", vazio);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.texto, "Erro em plano_de_trabalho: O plano precisa de pelo menos um passo.") << vazio.dump();
  }
}

TEST_F(FerramentasDeConversa, AnInvitationBecomesACardOfTheCallingConversation) {
  std::vector<zerezi::ConviteDeChat> cartoes;
  std::string projetoDoCartao;
  zerezi::registroDeConvitesDeChat() = [&](zerezi::ConviteDeChat c) {
    cartoes.push_back(c);
    return projetoDoCartao;
  };
  const ordered_json args = {{"titulo", " Migração "}, {"prompt", " migre o banco "}, {"motivo", " outro assunto "}};
  const Acao semProjeto = executar("sugerir_novo_chat", args);
  EXPECT_TRUE(semProjeto.ok);
  EXPECT_EQ(semProjeto.rotulo, "Sugeriu um chat: Migração");
  EXPECT_EQ(semProjeto.texto, "Ofereci à pessoa abrir \"Migração\". O card está na tela dela; quem decide abrir é ela. "
                              "Siga com o que estava fazendo e NÃO fique esperando resposta disso.");
  EXPECT_EQ(semProjeto.detalhe, "Migração");
  ASSERT_EQ(cartoes.size(), 1u);
  EXPECT_EQ(cartoes[0].origem, "c1");
  EXPECT_EQ(cartoes[0].prompt, "migre o banco");
  EXPECT_EQ(cartoes[0].motivo, "outro assunto");

  projetoDoCartao = "loja";
  const Acao comProjeto = executar("sugerir_novo_chat", args);
  EXPECT_TRUE(comProjeto.texto.starts_with("Ofereci à pessoa abrir \"Migração\" em loja. ")) << comProjeto.texto;
  EXPECT_EQ(comProjeto.detalhe, "loja");

  const Acao incompleto = executar("sugerir_novo_chat", {{"titulo", "x"}, {"prompt", " "}});
  EXPECT_EQ(incompleto.texto, "Erro em sugerir_novo_chat: O convite precisa de título e prompt.");
  EXPECT_EQ(cartoes.size(), 2u);
}

TEST_F(FerramentasDeConversa, AMessageToAnotherChatSaysWhetherItArrived) {
  const ordered_json args = {{"chat", " Financeiro "}, {"mensagem", " confira "}};
  const Acao semEntrega = executar("mandar_para_outro_chat", args);
  EXPECT_FALSE(semEntrega.ok);
  EXPECT_EQ(semEntrega.rotulo, "Sem entrega entre conversas");
  EXPECT_EQ(semEntrega.detalhe, " Financeiro ");

  std::vector<std::vector<std::string>> entregas;
  std::string resposta = "ok:Financeiro 2026";
  Ferramentas::instance().entregarEmOutroChat = [&](std::string alvo, std::string texto,
                                                    std::string origem) -> base::Tarefa<std::string> {
    entregas.push_back({alvo, texto, origem});
    co_return resposta;
  };
  const Acao entregue = executar("mandar_para_outro_chat", args, " c1 ");
  EXPECT_TRUE(entregue.ok);
  EXPECT_EQ(entregue.rotulo, "Mandou para Financeiro 2026");
  EXPECT_EQ(entregue.texto,
            "Entregue em \"Financeiro 2026\". A outra conversa responde por conta dela; não fique esperando aqui.");
  EXPECT_EQ(entregas, (std::vector<std::vector<std::string>>{{"Financeiro", "confira", "c1"}}));

  resposta = "Diga qual conversa e o que mandar.";
  const Acao recusada = executar("mandar_para_outro_chat", args);
  EXPECT_FALSE(recusada.ok);
  EXPECT_EQ(recusada.rotulo, "Não entreguei");
  EXPECT_EQ(recusada.texto, resposta);

  negar = true;
  EXPECT_TRUE(executar("mandar_para_outro_chat", args).rotulo.starts_with("Recusado"));
  EXPECT_EQ(entregas.size(), 2u) << "a refused capability delivers nothing";
}

TEST_F(FerramentasDeConversa, EveryToolOfTheFamilyHasABody) {
  for (const char* nome : {"perguntar_a_pessoa", "sugerir_novo_chat", "mandar_para_outro_chat", "plano_de_trabalho"})
    EXPECT_TRUE(zerezi::ferramentaTemCorpo(nome)) << nome;
}

} // namespace
