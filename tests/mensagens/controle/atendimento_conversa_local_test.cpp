#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendimento_conversa_local.hpp"
#include "mensagens/controle/erros_conversa_mensagens.hpp"

namespace zerezi {
namespace atendimento_local_teste {

using Json = nlohmann::ordered_json;

const char* kRetrato = R"({
  "config": {"equipes": [{"id": "t1"}, {"id": 7}], "csat_canais": ["whatsapp"], "outra": 1},
  "pode_administrar": true,
  "conversas": [{"id": "c0"}, {"id": "c1", "estado": "aberta"}, {"id": "c1", "estado": "duplicada"}],
  "respostas": [{"id": "r1"}], "macros": [{"id": "m1"}], "etiquetas": [{"id": 3}, {"id": "vip"}],
  "artigos": [{"id": "a"}], "empresa": {"nome": "X"}
})";

// A desk of conversation "c1" whose owner and requests the test drives.
struct Mesa {
  base::Ouvivel dono;
  bool atual = true;
  bool podeResponder = true;
  bool sessaoValida = true;
  std::vector<std::pair<std::string, std::string>> pedidos; // method, path
  std::vector<Json> corpos;
  std::unique_ptr<AtendimentoConversaLocal> porta;

  explicit Mesa(std::string caixa = "whatsapp:1") {
    porta = std::make_unique<AtendimentoConversaLocal>(
        [this] { return atual; }, caixa, "c1", dono, [this] { return podeResponder; },
        [this] {
          if (!sessaoValida) throw ContaMudou("A conta mudou. Abra a conversa novamente.");
        },
        [this](std::string m, std::string c, ValorJson corpo) -> base::Tarefa<ValorJson> {
          pedidos.emplace_back(m, c);
          corpos.push_back(corpo.json());
          if (c.ends_with("/pessoas"))
            co_return ValorJson(Json::parse(R"({"pessoas": [{"id": "p1", "nome": "Bia"}, {"id": "p2", "name": "Caio"},
                                                            {"id": 9}, {"id": ""}, "x"]})"));
          if (m == "GET") co_return ValorJson(Json::parse(kRetrato));
          co_return ValorJson(Json::object());
        });
  }
  void carregar() { base::rodar(porta->carregar()); }
};

template <typename T>
std::string falha(base::Tarefa<T> t) {
  try {
    base::rodar(std::move(t));
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST(AtendimentoConversaLocal, CarregarGuardaSoEstaConversaEAsPessoas) {
  Mesa m;
  int avisos = 0;
  m.porta->adicionarOuvinte([&] { ++avisos; });
  m.carregar();
  ASSERT_EQ(m.pedidos.size(), 2u);
  EXPECT_EQ(m.pedidos[0], (std::pair<std::string, std::string>{"GET", "/atendimento/conta/whatsapp%3A1"}));
  EXPECT_EQ(m.pedidos[1].second, "/conta/whatsapp%3A1/pessoas");
  auto r = m.porta->retrato();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->config.json(), Json::parse(R"({"equipes": [{"id": "t1"}, {"id": 7}], "csat_canais": ["whatsapp"]})"));
  EXPECT_EQ(r->conversas.json(), Json::parse(R"([{"id": "c1", "estado": "aberta"}])"));
  EXPECT_TRUE(r->artigos.json().empty());
  EXPECT_TRUE(r->empresa.json().empty());
  EXPECT_EQ(m.porta->pessoas(),
            (std::vector<PessoaAtendimentoConversa>{{"p1", "Bia"}, {"p2", "Caio"}, {"9", "9"}}));
  EXPECT_GE(avisos, 1);

  // The owner's changes reach the port's listeners until it is disposed.
  const int antes = avisos;
  m.dono.notifyListeners();
  EXPECT_EQ(avisos, antes + 1);
  m.porta->dispose();
  m.dono.notifyListeners();
  EXPECT_EQ(avisos, antes + 1);
  EXPECT_FALSE(m.porta->atual());
  EXPECT_FALSE(m.porta->retrato());
  EXPECT_TRUE(m.porta->pessoas().empty());
}

TEST(AtendimentoConversaLocal, OQueADeskNaoOfereceERecusadoSemPedido) {
  struct Caso {
    const char* nome;
    std::function<base::Tarefa<void>(PortaAtendimentoConversa&)> op;
    std::string erro;
  };
  const std::string chave = "0123456789abcdef01234567";
  const std::vector<Caso> casos = {
      {"postponing to the past", [](auto& p) { return p.estado(EstadoAtendimentoConversa::adiada, -1); },
       "agendamento_invalido"},
      {"a date on a state that is not postponed",
       [](auto& p) { return p.estado(EstadoAtendimentoConversa::resolvida, 10); }, "agendamento_invalido"},
      {"a team not offered", [](auto& p) { return p.equipe("t2"); }, "equipe_nao_oferecida"},
      {"a team whose id is a number", [](auto& p) { return p.equipe("7"); }, "equipe_nao_oferecida"},
      {"a label not offered", [](auto& p) { return p.etiquetas({"vip", "nova"}); }, "etiqueta_nao_oferecida"},
      {"a reply with a short key", [](auto& p) { return p.enviarResposta("r1", "abc"); }, "recurso_nao_oferecido"},
      {"a reply with upper-case key",
       [](auto& p) { return p.enviarResposta("r1", "0123456789ABCDEF01234567"); }, "recurso_nao_oferecido"},
      {"a macro not offered", [chave](auto& p) { return p.aplicarMacro("m2", chave); }, "recurso_nao_oferecido"},
      {"consent without its source", [](auto& p) { return p.registrarConsentimento(true, "print", " "); },
       "consentimento_invalido"},
      {"consent with a source of 121 characters",
       [](auto& p) { return p.registrarConsentimento(false, "", std::string(121, 'a')); }, "consentimento_invalido"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Mesa m;
    m.carregar();
    const auto antes = m.pedidos.size();
    EXPECT_EQ(falha(c.op(*m.porta)), c.erro);
    EXPECT_EQ(m.pedidos.size(), antes);
  }

  // What is offered goes through.
  Mesa m;
  m.carregar();
  EXPECT_EQ(falha(m.porta->etiquetas({"3", "vip"})), "");
  EXPECT_EQ(m.corpos[m.corpos.size() - 2], (Json{{"etiquetas", {"3", "vip"}}}));
  EXPECT_EQ(falha(m.porta->enviarResposta("r1", chave)), "");
  EXPECT_EQ(m.pedidos.back().second, "/atendimento/conta/whatsapp%3A1/conversa/c1/resposta");
  EXPECT_EQ(falha(m.porta->estado(EstadoAtendimentoConversa::adiada, 1800000000)), "");
  EXPECT_EQ(m.corpos[m.corpos.size() - 2], (Json{{"estado", "adiada"}, {"adiar_ate", 1800000000}}));
  EXPECT_EQ(m.pedidos.back().first, "GET"); // the desk is read again after a change
  EXPECT_EQ(falha(m.porta->pedirAvaliacao()), "");
  EXPECT_EQ(falha(m.porta->registrarConsentimento(true, "formulário assinado", "site")), "");
  EXPECT_EQ(m.corpos.back()["finalidade"], "campanha_whatsapp");
}

TEST(AtendimentoConversaLocal, CanalSemAvaliacaoNemConsentimento) {
  Mesa m("telegram:5");
  m.carregar();
  EXPECT_EQ(falha(m.porta->pedirAvaliacao()), "avaliacao_indisponivel");
  EXPECT_EQ(falha(m.porta->registrarConsentimento(false, "", "")), "consentimento_invalido");
}

TEST(AtendimentoConversaLocal, SemDireitoOuForaDeUsoRecusaAntesDoPedido) {
  {
    Mesa m;
    m.podeResponder = false;
    EXPECT_EQ(falha(m.porta->abrir()), "atendimento_encerrado");
    EXPECT_EQ(falha(m.porta->prioridade(PrioridadeAtendimentoConversa::alta)), "atendimento_encerrado");
    EXPECT_TRUE(m.pedidos.empty());
    EXPECT_EQ(falha(m.porta->carregar()), ""); // reading needs no reply right
  }
  {
    Mesa m;
    m.atual = false;
    EXPECT_EQ(falha(m.porta->carregar()), "atendimento_encerrado");
    EXPECT_TRUE(m.pedidos.empty());
  }
  {
    Mesa m;
    m.sessaoValida = false;
    try {
      base::rodar(m.porta->carregar());
      ADD_FAILURE() << "loaded under another account";
    } catch (const ContaMudou&) {
    }
    EXPECT_TRUE(m.pedidos.empty());
  }
}

} // namespace atendimento_local_teste
} // namespace zerezi
