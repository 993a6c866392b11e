#include <gtest/gtest.h>

#include <deque>

#include "base/sinal.hpp"
#include "ia_local/ponte/pedido_de_equipe.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ia_local/ponte_pc/ponte_de_teste.hpp"

using namespace teste_ponte_pc;
using namespace std::chrono_literals;
using zerezi::OpcoesDaPonte;
using zerezi::PonteDoPc;

namespace {

TEST(SessaoNoPc, PareamentoEOla) {
  Cenario c;
  std::vector<std::string> novos;
  c.ponte->ouvirNovosAparelhos([&novos](const std::string& n) { novos.push_back(n); });
  Aparelho a = c.parear("aparelho-1", "  " + std::string(100, 'x') + "  ");
  ASSERT_EQ(c.ponte->aparelhos().size(), 1u);
  EXPECT_EQ(c.ponte->aparelhos()[0].nome, std::string(60, 'x'));
  EXPECT_EQ(c.ponte->aparelhos()[0].pub, a.par.publica);
  EXPECT_EQ(novos, std::vector<std::string>{std::string(60, 'x')});
  teste::esperarAte([&] {
    const auto j = JsonDaPonte::parse(lerArquivo(c.pasta.caminho / "ponte.json"));
    return j["aparelhos"].size() == 1;
  });

  a.conectar(c.porta());
  ASSERT_EQ(a.ola(c.ponte->pc(), c.ponte->publica())["t"], "ola");
  const auto estado = a.aberta();
  EXPECT_EQ(estado["op"], "estado");
  EXPECT_FALSE(estado.contains("enderecos"));
  EXPECT_EQ(estado["porta"], c.porta());
  EXPECT_EQ(c.ponte->aparelhos()[0].via, "casa");

  a.pedir({{"op", "ping"}});
  EXPECT_EQ(a.aberta()["op"], "pong");
  a.pedir({{"op", "estado"}});
  EXPECT_TRUE(a.aberta().contains("enderecos"));
  a.pedir({{"op", "maquina"}});
  const auto m = a.aberta();
  EXPECT_EQ(m["op"], "maquina");
  EXPECT_EQ(m["ram"], 16);

  // A second hello after the first closes the session.
  a.enviar({{"t", "ola"}, {"pc", c.ponte->pc()}, {"ap", a.ap}, {"nc", "x"}});
  EXPECT_FALSE(a.linha());

  // Pairing the same id again keeps one device with the new key.
  Aparelho b = c.parear("aparelho-1", "");
  ASSERT_EQ(c.ponte->aparelhos().size(), 1u);
  EXPECT_EQ(c.ponte->aparelhos()[0].nome, "Celular");
  EXPECT_EQ(c.ponte->aparelhos()[0].pub, b.par.publica);
}

TEST(SessaoNoPc, Recusas) {
  Cenario c;
  c.parear("aparelho-1");
  const auto convite = base::rodar(c.ponte->novoConvite());
  const auto segundo = base::rodar(c.ponte->novoConvite());
  struct Caso {
    const char* nome;
    std::function<JsonDaPonte(Aparelho&)> fazer;
    std::string motivo;
  } casos[] = {
      {"another computer", [&](Aparelho& a) { return a.ola("outro", c.ponte->publica()); }, "outro_pc"},
      {"unknown device",
       [&](Aparelho& a) {
         a.ap = "estranho";
         return a.ola(c.ponte->pc(), c.ponte->publica());
       },
       "revogado"},
      {"superseded invite", [&](Aparelho& a) { return a.parear(convite, "x"); }, "convite"},
      {"pairing for another computer",
       [&](Aparelho& a) {
         auto outro = segundo;
         outro.pc = "outro";
         return a.parear(outro, "x");
       },
       "outro_pc"},
  };
  for (auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Aparelho a;
    a.conectar(c.porta());
    const auto r = caso.fazer(a);
    EXPECT_EQ(r.value("t", ""), "recusa");
    EXPECT_EQ(r.value("motivo", ""), caso.motivo);
    EXPECT_FALSE(a.linha());
  }
  // The refused attempts left the live invite in place.
  Aparelho a;
  a.ap = "aparelho-2";
  a.conectar(c.porta());
  EXPECT_EQ(a.parear(segundo, "dois").value("t", ""), "pareado");
  // Consumed by its pairing.
  Aparelho d;
  d.ap = "aparelho-3";
  d.conectar(c.porta());
  EXPECT_EQ(d.parear(segundo, "tres").value("motivo", ""), "convite");
}

TEST(SessaoNoPc, MotorSoComControleRemoto) {
  Cenario c;
  Aparelho a = c.conectado();
  (void)a.aberta();
  a.pedir({{"op", "motor"}, {"acao", "ligar"}});
  EXPECT_EQ(a.aberta()["controle"], false);
  EXPECT_EQ(c.mv.ligacoes, 0);
  base::rodar(c.ponte->definirControleRemoto(true, true));
  a.pedir({{"op", "motor"}, {"acao", "ligar"}});
  const auto e = a.aberta();
  EXPECT_EQ(e["op"], "estado");
  EXPECT_EQ(e["controle"], true);
  EXPECT_EQ(c.mv.ligacoes, 1);
  EXPECT_EQ(c.mv.ultimaLigacao, true);
  a.pedir({{"op", "motor"}, {"acao", "desligar"}});
  (void)a.aberta();
  EXPECT_EQ(c.mv.ultimaLigacao, false);
}

TEST(SessaoNoPc, RevogarFechaASessao) {
  Cenario c;
  Aparelho a = c.conectado();
  (void)a.aberta();
  teste::esperarAte([&] { return c.ponte->sessoesAtivas() == 1; });
  base::rodar(c.ponte->revogar(a.ap));
  EXPECT_EQ(a.aberta()["op"], "revogado");
  EXPECT_FALSE(a.linha());
  EXPECT_TRUE(c.ponte->aparelhos().empty());
  const auto j = JsonDaPonte::parse(lerArquivo(c.pasta.caminho / "ponte.json"));
  EXPECT_TRUE(j["aparelhos"].empty());
  // And it can no longer say hello.
  Aparelho b;
  b.ap = a.ap;
  b.par = a.par;
  b.conectar(c.porta());
  EXPECT_EQ(b.ola(c.ponte->pc(), c.ponte->publica()).value("motivo", ""), "revogado");
}

TEST(SessaoNoPc, SemOlaNoPrazoFecha) {
  OpcoesDaPonte o;
  o.prazoDoOla = 200ms;
  o.ocioso = 400ms;
  Cenario c(o);
  Aparelho mudo;
  mudo.conectar(c.porta());
  EXPECT_FALSE(mudo.linha());
  Aparelho a = c.conectado();
  (void)a.aberta();
  EXPECT_FALSE(a.linha()); // idle after the hello
}

JsonDaPonte corpoDoChat(bool stream) {
  return {{"messages", {{{"role", "user"}, {"content", "oi"}}}}, {"stream", stream}};
}

TEST(SessaoNoPc, ChatDoMotorEmPedacos) {
  std::string resposta;
  for (int i = 0; i < 300; ++i) resposta += "palavra" + std::to_string(i) + " ";
  Motor motor(JsonDaPonte{{"resposta", resposta}}.dump());
  Cenario c;
  Aparelho a = c.conectado();
  (void)a.aberta();

  // Engine off first.
  a.pedir({{"op", "chat"}, {"id", "d"}, {"corpo", corpoDoChat(true)}});
  auto e = a.aberta();
  EXPECT_EQ(e["op"], "erro");
  EXPECT_EQ(e["st"], 503);
  EXPECT_EQ(e["tipo"], "motor_desligado");

  c.mv.m = zerezi::MotorParaPonte{"ligado", motor.base(), motor.chave, "apelido"};
  a.pedir({{"op", "chat"}, {"id", "s"}, {"corpo", corpoDoChat(true)}});
  std::string sse;
  for (;;) {
    const auto p = a.aberta();
    ASSERT_EQ(p["id"], "s") << p.dump();
    if (p["op"] == "fim") break;
    ASSERT_EQ(p["op"], "sse") << p.dump();
    sse += p["x"].get<std::string>();
  }
  std::string texto;
  std::istringstream linhas(sse);
  for (std::string l; std::getline(linhas, l);) {
    if (l.rfind("data: ", 0) != 0 || l == "data: [DONE]") continue;
    const auto j = JsonDaPonte::parse(l.substr(6));
    if (j["choices"][0]["delta"].contains("content")) texto += j["choices"][0]["delta"]["content"].get<std::string>();
  }
  EXPECT_EQ(texto, resposta.substr(0, resposta.size() - 1) + (resposta.back() == ' ' ? " " : ""));

  a.pedir({{"op", "chat"}, {"id", "r"}, {"corpo", corpoDoChat(false)}});
  const auto r = a.aberta();
  EXPECT_EQ(r["op"], "resp");
  EXPECT_EQ(r["st"], 200);
  EXPECT_NE(r["x"].get<std::string>().find("palavra299"), std::string::npos);
  EXPECT_EQ(a.aberta()["op"], "fim");

  // The engine's refusal comes back as its answer.
  a.pedir({{"op", "chat"}, {"id", "v"}, {"corpo", JsonDaPonte{{"stream", false}}}});
  const auto v = a.aberta();
  EXPECT_EQ(v["op"], "resp");
  EXPECT_EQ(v["st"], 400);
  EXPECT_EQ(a.aberta()["op"], "fim");
}

TEST(SessaoNoPc, CancelarELimites) {
  Motor motor(JsonDaPonte{{"resposta", "um dois tres quatro cinco seis sete oito"}, {"atraso_token_ms", 400}}.dump());
  Cenario c;
  c.mv.m = zerezi::MotorParaPonte{"ligado", motor.base(), motor.chave, "apelido"};
  Aparelho a = c.conectado();
  (void)a.aberta();
  a.pedir({{"op", "chat"}, {"id", "1"}, {"corpo", corpoDoChat(true)}});
  a.pedir({{"op", "chat"}, {"id", "2"}, {"corpo", corpoDoChat(true)}});
  a.pedir({{"op", "chat"}, {"id", "3"}, {"corpo", corpoDoChat(true)}});
  // The third is refused at once, before any piece of the others.
  bool recusado = false;
  for (int i = 0; i < 10 && !recusado; ++i) {
    const auto p = a.aberta();
    if (p["id"] == "3") {
      EXPECT_EQ(p["op"], "erro");
      EXPECT_EQ(p["st"], 429);
      EXPECT_EQ(p["tipo"], "limite");
      recusado = true;
    }
  }
  EXPECT_TRUE(recusado);
  a.pedir({{"op", "cancelar"}, {"id", "1"}});
  a.pedir({{"op", "cancelar"}, {"id", "nenhum"}});
  // Chat 2 ends with "fim"; chat 1 ends with nothing at all.
  for (;;) {
    const auto p = a.aberta();
    if (p["id"] == "1") {
      EXPECT_EQ(p["op"], "sse") << p.dump();
    }
    if (p["id"] == "2" && p["op"] == "fim") break;
    ASSERT_NE(p["op"], "erro") << p.dump();
  }
  a.pedir({{"op", "ping"}});
  EXPECT_EQ(a.aberta()["op"], "pong");
}

TEST(SessaoNoPc, QuarentaPorMinuto) {
  Cenario c;
  Aparelho a = c.conectado();
  (void)a.aberta();
  for (int i = 0; i < 41; ++i) a.pedir({{"op", "chat"}, {"id", std::to_string(i)}, {"corpo", corpoDoChat(false)}});
  for (int i = 0; i < 41; ++i) {
    const auto p = a.aberta();
    EXPECT_EQ(p["tipo"], i < 40 ? "motor_desligado" : "limite") << i;
  }
}

// ---- team requests, on a channel held by the test ----

class CanalDeTeste : public zerezi::CanalDaPonte {
public:
  std::deque<std::string> entrada;
  std::vector<std::string> saida;
  bool fechado_ = false;
  std::shared_ptr<base::Sinal> chegou = std::make_shared<base::Sinal>();

  void chegar(std::string l) {
    entrada.push_back(std::move(l));
    chegou->disparar();
  }
  base::Tarefa<std::optional<std::string>> proximaLinha() override {
    while (entrada.empty() && !fechado_) {
      auto s = chegou;
      co_await s->esperar();
      if (chegou == s) chegou = std::make_shared<base::Sinal>();
    }
    if (entrada.empty()) co_return std::nullopt;
    auto l = entrada.front();
    entrada.pop_front();
    co_return l;
  }
  void enviar(std::string linha) override {
    if (!fechado_) saida.push_back(std::move(linha));
  }
  base::Tarefa<void> fechar() override {
    fechado_ = true;
    chegou->disparar();
    co_return;
  }
  std::string via() const override { return "nuvem"; }
  std::string nome() const override { return "eq:1"; }
  bool fechado() const override { return fechado_; }
  std::vector<JsonDaPonte> respostas() const {
    std::vector<JsonDaPonte> r;
    for (const auto& l : saida) r.push_back(JsonDaPonte::parse(l));
    return r;
  }
};

struct Equipe {
  Pasta pasta;
  MotorVisto mv;
  std::unique_ptr<PonteDoPc> ponte;
  Equipe() {
    OpcoesDaPonte o;
    o.fimDoPedidoDeEquipe = 10ms;
    o.esperaDoPedidoDeEquipe = 300ms;
    ponte = novaPonte(mv, o);
    base::rodar(ponte->carregar(pasta.caminho.string()));
    base::rodar(ponte->definirEquipe("t1", true));
  }
  std::vector<JsonDaPonte> pedir(std::optional<JsonDaPonte> pedido) {
    auto canal = std::make_shared<CanalDeTeste>();
    if (pedido) canal->chegar(pedido->dump());
    base::rodar(zerezi::atenderPedidoDeEquipe(*ponte, canal));
    EXPECT_TRUE(canal->fechado());
    return canal->respostas();
  }
};

JsonDaPonte pedidoDaEquipe(const std::string& equipe) {
  return {{"op", "equipe"}, {"equipe", equipe}, {"mensagens", {{{"role", "user"}, {"content", "oi"}}}}};
}

TEST(PedidoDeEquipe, ErrosAntesDoMotor) {
  Equipe e;
  struct Caso {
    const char* nome;
    std::optional<JsonDaPonte> pedido;
    std::string tipo;
  } casos[] = {
      {"team not allowed", pedidoDaEquipe("t2"), "sem_consentimento"},
      {"other op", JsonDaPonte{{"op", "outra"}, {"equipe", "t1"}}, "sem_consentimento"},
      {"engine off", pedidoDaEquipe("t1"), "motor_desligado"},
      {"no request line", std::nullopt, "falha"},
      {"request too large",
       JsonDaPonte{{"op", "equipe"},
                   {"equipe", "t1"},
                   {"mensagens", {{{"role", "user"}, {"content", std::string(1100000, 'a')}}}}},
       "falha"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto r = e.pedir(c.pedido);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (JsonDaPonte{{"op", "erro"}, {"tipo", c.tipo}}));
  }
}

TEST(PedidoDeEquipe, RespostaDoMotorELimite) {
  Motor motor(JsonDaPonte{{"resposta", "um dois tres quatro cinco seis sete oito nove dez"}}.dump());
  Equipe e;
  e.mv.m = zerezi::MotorParaPonte{"ligado", motor.base(), motor.chave, "apelido"};
  auto r = e.pedir(pedidoDaEquipe("t1"));
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back()["op"], "fim");
  EXPECT_EQ(r.back()["texto"], "um dois tres quatro cinco seis sete oito nove dez");
  EXPECT_EQ(r.back()["tokens"], 10);

  // Messages that are not a list still make a well-formed request.
  auto semLista = pedidoDaEquipe("t1");
  semLista["mensagens"] = "texto";
  r = e.pedir(semLista);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back()["op"], "fim") << r.back().dump();

  // Forty a minute per computer (two spent above), then "falha".
  int respondidos = 0;
  for (int i = 0; i < 40; ++i) {
    const auto ultima = e.pedir(pedidoDaEquipe("t1")).back();
    if (ultima["op"] == "fim") {
      ++respondidos;
    } else {
      EXPECT_EQ(ultima, (JsonDaPonte{{"op", "erro"}, {"tipo", "falha"}})) << i;
    }
  }
  EXPECT_EQ(respondidos, 38);
}

} // namespace

// ---- through the account relay ----

namespace {

struct PeloRepasse {
  fakes::ServicoDeConta servico;
  std::shared_ptr<zerezi::RepasseDaPonte> repasse;
  Cenario* c = nullptr;
  PeloRepasse() {
    servico.atenderPonte();
    const std::string base = servico.endereco();
    zerezi::definirFonteDaCredencial([base]() -> base::Tarefa<std::optional<zerezi::CredencialDaConta>> {
      co_return zerezi::CredencialDaConta{base, "chave-da-conta"};
    });
    repasse = std::make_shared<zerezi::RepasseDaPonte>(base, "chave-da-conta");
  }
  ~PeloRepasse() { zerezi::definirFonteDaCredencial({}); }
  static OpcoesDaPonte opcoes() {
    OpcoesDaPonte o;
    o.prepararEscuta = [](zerezi::EscutaDoPc& e) {
      zerezi::EscutaDoPc::Tempos t;
      t.espera = 0.3;
      t.aposErroDeRede = 50ms;
      t.aposErroDoRepasse = 50ms;
      e.definirTempos(t);
    };
    o.fimDoPedidoDeEquipe = 50ms;
    return o;
  }
  std::shared_ptr<zerezi::CanalDaPonte> canal(const std::string& pc, const std::string& c) {
    zerezi::CanalNuvemCelular::Tempos t;
    t.espera = 0.3;
    t.aposFalha = 20ms;
    return std::make_shared<zerezi::CanalNuvemCelular>(repasse, pc, c, t);
  }
};

// The lines the computer handed the relay for channel `c`.
std::vector<std::string> enviadasPeloPc(const fakes::ServicoDeConta& servico, const std::string& c) {
  std::vector<std::string> linhas;
  for (const auto& p : servico.pedidos()) {
    if (p.caminho != "/zu/ponte-local/pc/enviar") continue;
    const auto corpo = JsonDaPonte::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || !corpo.contains("itens")) continue;
    for (const auto& item : corpo["itens"])
      if (item.value("c", "") == c) linhas.push_back(item.value("d", ""));
  }
  return linhas;
}

TEST(SessaoNoPcRepasse, CanalDeControleSoControla) {
  PeloRepasse r;
  std::size_t maisSessoes = 0;
  std::vector<std::string> novos;
  Cenario c(PeloRepasse::opcoes());
  Aparelho a = c.parear();
  c.ponte->ouvirNovosAparelhos([&novos](const std::string& n) { novos.push_back(n); });
  base::rodar(c.ponte->definirControleRemoto(true, false));
  c.ponte->sincronizar(false);
  base::rodar(c.ponte->aplicado());
  ASSERT_TRUE(c.ponte->ativa());
  EXPECT_FALSE(c.ponte->portaEmUso());
  ASSERT_TRUE(teste::esperarAte([&] { return r.servico.pcNaPonte(c.ponte->pc()); }, 10s));
  a.canal = r.canal(c.ponte->pc(), "ctl:1");
  ASSERT_EQ(a.ola(c.ponte->pc(), c.ponte->publica()).value("t", ""), "ola");
  EXPECT_EQ(a.aberta()["porta"], nullptr);
  EXPECT_EQ(c.ponte->aparelhos()[0].via, "nuvem");
  a.pedir({{"op", "ping"}});
  EXPECT_EQ(a.aberta()["op"], "pong");
  a.pedir({{"op", "chat"}, {"id", "a"}, {"corpo", corpoDoChat(true)}});
  EXPECT_EQ(a.aberta(), (JsonDaPonte{{"op", "erro"}, {"id", "a"}, {"st", 403}, {"tipo", "canal_controle"}}));
  a.pedir({{"op", "motor"}, {"acao", "ligar"}});
  EXPECT_EQ(a.aberta()["op"], "estado");
  EXPECT_EQ(c.mv.ultimaLigacao, true);
  ASSERT_TRUE(teste::esperarAte([&] { return c.ponte->sessoesAtivas() == 1; }));

  // No pairing on a control channel: the computer closes it without a word.
  // The relay is not told of that close, so it is watched on the computer.
  const auto ouvinte =
      c.ponte->adicionarOuvinte([&] { maisSessoes = std::max(maisSessoes, c.ponte->sessoesAtivas()); });
  Aparelho b;
  b.ap = "aparelho-2";
  b.canal = r.canal(c.ponte->pc(), "ctl:2");
  const auto convite = base::rodar(c.ponte->novoConvite());
  b.pedirPareamento(convite, "dois");
  EXPECT_TRUE(teste::esperarAte([&] { return maisSessoes == 2 && c.ponte->sessoesAtivas() == 1; }, 10s));
  c.ponte->removerOuvinte(ouvinte);
  // The computer's sends keep their order: once this pong is back, any
  // answer to the pairing has reached the relay.
  a.pedir({{"op", "ping"}});
  EXPECT_EQ(a.aberta()["op"], "pong");
  EXPECT_EQ(enviadasPeloPc(r.servico, "ctl:2"), std::vector<std::string>{});
  EXPECT_EQ(c.ponte->aparelhos().size(), 1u);
  EXPECT_TRUE(novos.empty());
  base::rodar(b.canal->fechar());

  // The phone closing its channel ends its session on the computer.
  base::rodar(a.canal->fechar());
  EXPECT_TRUE(teste::esperarAte([&] { return c.ponte->sessoesAtivas() == 0; }, 10s));
}

TEST(PedidoDeEquipeRepasse, PeloRepasse) {
  PeloRepasse r;
  Cenario c(PeloRepasse::opcoes());
  base::rodar(c.ponte->definirEquipe("t1", true));
  ASSERT_TRUE(teste::esperarAte([&] { return r.servico.pcNaPonte(c.ponte->pc()); }, 10s));
  struct Caso {
    std::string equipe, tipo;
  } casos[] = {{"t2", "sem_consentimento"}, {"t1", "motor_desligado"}};
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.equipe);
    auto canal = r.canal(c.ponte->pc(), "eq:" + std::to_string(++n));
    canal->enviar(pedidoDaEquipe(caso.equipe).dump());
    const auto l = base::rodar(canal->proximaLinha());
    ASSERT_TRUE(l);
    EXPECT_EQ(JsonDaPonte::parse(*l), (JsonDaPonte{{"op", "erro"}, {"tipo", caso.tipo}}));
    base::rodar(canal->fechar());
  }
}

} // namespace
