#include "llm/ciclo/ciclo_de_ferramentas.hpp"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "rede/llm_exception.hpp"
#include "tests/llm/ciclo/roteiro.hpp"
#include "textos/idioma.hpp"

namespace teste_ciclo {
namespace {

using namespace std::chrono_literals;

const char* kNaoConcluiu =
    "Não consegui concluir mesmo depois de revisar as falhas automaticamente. O que deu certo foi preservado; "
    "confira abaixo o que ainda ficou pendente.";
const char* kParou = "O modelo parou sem executar. Toque em Continuar para tentar novamente.";

std::shared_ptr<Executor> sempre(bool ok, std::string texto = "feito") {
  auto e = std::make_shared<Executor>();
  e->responder = [ok, texto](const PedidoFerramenta& p) { return resultado(p, ok, texto); };
  return e;
}

const ojson& usoFinal(const Saida& s) {
  static const ojson nada;
  const auto* u = s.ultimo();
  return u && u->tipo == "done" && u->usage ? u->usage->json() : nada;
}

std::string erroDe(const Saida& s) {
  try {
    if (s.falha) std::rethrow_exception(s.falha);
  } catch (const LlmException& e) {
    return e.error();
  } catch (const std::exception& e) {
    return std::string("outra: ") + e.what();
  }
  return {};
}

bool contem(const std::vector<OutMessage>& h, const std::string& trecho) {
  for (const auto& m : h) {
    if (m.content.find(trecho) != std::string::npos) return true;
  }
  return false;
}

TEST(Ciclo, ATextAnswerIsRelayedWithOneDoneAndTheRedactedRequest) {
  auto t = std::make_shared<TransporteRoteirizado>(
      [](int, const PedidoRecebido&) { return texto("Olá mundo", ojson{{"prompt_tokens", 11}, {"completion_tokens", 3}}); });
  auto a = argumentos(t, sempre(true));
  a.system = "sistema com segredo";
  a.temperature = 0.3;
  a.redigirTexto = [](const std::string& s) -> std::optional<std::string> { return s + " [redigido]"; };
  a.redigirMensagens = [](std::vector<OutMessage> ms) {
    for (auto& m : ms) m.content = "R:" + m.content;
    return ms;
  };
  const auto s = rodarCiclo(std::move(a));
  ASSERT_FALSE(s.falha) << erroDe(s);
  EXPECT_EQ(s.tipos(), (std::vector<std::string>{"delta", "done"}));
  EXPECT_EQ(usoFinal(s), (ojson{{"prompt_tokens", 11}, {"completion_tokens", 3}, {"zerezi_context_tokens", 11},
                                {"zerezi_rodadas", 1}}));
  EXPECT_FALSE(s.ultimo()->cortada);
  ASSERT_EQ(t->registro->pedidos.size(), 1u);
  const auto& p = t->registro->pedidos[0];
  EXPECT_EQ(p.mensagens[1].content, "R:corrija o bug");
  EXPECT_EQ(p.pedido.system, "sistema com segredo [redigido]");
  EXPECT_EQ(p.pedido.temperature, 0.3);
  EXPECT_EQ(p.pedido.ferramentas.size(), 2u);
  ASSERT_TRUE(p.opcoes.cancelamento); // a per-round token, released at the end
  EXPECT_TRUE(p.opcoes.cancelamento->cancelado());
}

TEST(Ciclo, CallsRunInOrderAndTheirResultsGoBackToTheModel) {
  auto t = std::make_shared<TransporteRoteirizado>([](int n, const PedidoRecebido&) {
    if (n > 0) return texto("pronto");
    Rodada r = chamadas({chamada("1", "ler_arquivo", {{"caminho", "a"}})}, "Vou ler. ");
    // A second event of the same request: its blocks replace the first's.
    r.eventos.insert(r.eventos.begin() + 1, LlmEvent::ferramentas({chamada("0", "ler_arquivo", {{"caminho", "z"}})},
                                                                  {ValorJson(ojson{{"b", 1}})}));
    r.eventos.back().usage = ValorJson(ojson{{"prompt_tokens", 5}});
    r.eventos.insert(r.eventos.end() - 1, LlmEvent::ferramentas({}, {ValorJson(ojson{{"b", 2}})}));
    return r;
  });
  auto e = sempre(true, "conteudo");
  const auto s = rodarCiclo(argumentos(t, e));
  ASSERT_FALSE(s.falha) << erroDe(s);
  EXPECT_EQ(s.tipos(), (std::vector<std::string>{"delta", "ferramentas", "acao", "acao", "delta", "done"}));
  ASSERT_EQ(e->chamados.size(), 2u);
  EXPECT_EQ(e->chamados[0].id, "0");
  EXPECT_EQ(e->chamados[1].id, "1");
  const auto& ev = *s.doTipo("ferramentas")[0];
  EXPECT_EQ(ev.pedidos.size(), 2u);
  ASSERT_EQ(ev.blocos.size(), 1u);
  EXPECT_EQ(ev.blocos[0].json(), (ojson{{"b", 2}}));

  const auto& h = t->registro->pedidos[1].mensagens;
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[2].role, "assistant");
  EXPECT_EQ(h[2].content, "Vou ler. ");
  EXPECT_EQ(h[2].pedidos.size(), 2u);
  ASSERT_EQ(h[2].blocos.size(), 1u);
  EXPECT_EQ(h[3].role, "tool");
  EXPECT_EQ(h[3].content, "");
  ASSERT_EQ(h[3].respostas.size(), 2u);
  EXPECT_EQ(h[3].respostas[1].id, "1");
  EXPECT_EQ(usoFinal(s)["zerezi_rodadas"], 2);
  EXPECT_EQ(usoFinal(s)["prompt_tokens"], 5);
}

TEST(Ciclo, TheSameFailingCallIsBlockedAtTheThirdTimeUnlessItSucceededBetween) {
  struct Caso {
    const char* nome;
    std::vector<bool> resultados; // what the executor answers, in order
    std::size_t executados;
  };
  const Caso casos[] = {
      {"three failures", {false, false, false}, 2},
      {"a success between", {false, true, false, false}, 4},
  };
  for (const auto& c : casos) {
    const int voltas = static_cast<int>(c.resultados.size());
    auto t = std::make_shared<TransporteRoteirizado>([voltas](int n, const PedidoRecebido&) {
      return n < voltas ? chamadas({chamada(std::to_string(n), "ler_arquivo", {{"caminho", "x"}})}) : texto("fim");
    });
    auto e = std::make_shared<Executor>();
    auto respostas = std::make_shared<std::vector<bool>>(c.resultados);
    e->responder = [respostas, e](const PedidoFerramenta& p) {
      return resultado(p, (*respostas)[e->chamados.size() - 1], "nao existe");
    };
    const auto s = rodarCiclo(argumentos(t, e));
    ASSERT_FALSE(s.falha) << erroDe(s);
    EXPECT_EQ(e->chamados.size(), c.executados) << c.nome;
    const auto acoes = s.doTipo("acao");
    ASSERT_EQ(acoes.size(), c.resultados.size()) << c.nome;
    const auto& ultima = *acoes.back()->resposta;
    if (c.executados < c.resultados.size()) {
      EXPECT_EQ(ultima.rotulo, "Repetição bloqueada: ler_arquivo");
      EXPECT_EQ(ultima.texto.rfind("ERRO: esta mesma chamada de ler_arquivo ja falhou duas vezes.", 0), 0u);
      EXPECT_FALSE(ultima.ok);
      EXPECT_EQ(ultima.id, "2");
    } else {
      EXPECT_EQ(ultima.rotulo, "");
    }
    e->responder = nullptr; // breaks the cycle through the captured pointer
  }
}

TEST(Ciclo, FailuresOfOneProgramShareTheApproachNote) {
  auto t = std::make_shared<TransporteRoteirizado>([](int n, const PedidoRecebido&) {
    if (n == 0) return chamadas({chamada("a", "rodar_comando", {{"comando", "npm test"}})});
    if (n == 1) return chamadas({chamada("b", "rodar_comando", {{"comando", "npx -y npm run lint"}})});
    return texto("fim");
  });
  const auto s = rodarCiclo(argumentos(t, sempre(false, "falhou")));
  const auto acoes = s.doTipo("acao");
  ASSERT_EQ(acoes.size(), 2u);
  EXPECT_EQ(acoes[0]->resposta->texto, "falhou");
  EXPECT_EQ(acoes[1]->resposta->texto,
            "falhou\n[ATENÇÃO: esta mesma abordagem já falhou 2 vezes seguidas. NÃO tente de novo com outra "
            "variação do mesmo comando. Mude de estratégia (outra ferramenta, outro caminho) ou explique a "
            "limitação à pessoa e encerre a resposta.]");
  // The model gets the result with the note.
  EXPECT_EQ(t->registro->pedidos[2].mensagens.back().respostas[0].texto, acoes[1]->resposta->texto);
}

TEST(Ciclo, RoundsWithoutProgressEndInAFinalAuditWithoutTools) {
  // The same successful call and result every time: only the first round is progress.
  auto t = std::make_shared<TransporteRoteirizado>([](int, const PedidoRecebido& p) {
    if (p.pedido.ferramentas.empty()) return texto("");
    return chamadas({chamada("c", "ler_arquivo", {{"caminho", "a"}})}, "olhando ");
  });
  auto e = sempre(true, "igual");
  auto a = argumentos(t, e);
  a.maxSemProgresso = 4;
  const auto s = rodarCiclo(std::move(a));
  ASSERT_FALSE(s.falha) << erroDe(s);
  // Round 1 is progress, rounds 2-5 are not; request 6 asks again and is dropped.
  EXPECT_EQ(e->chamados.size(), 5u);
  const auto& ps = t->registro->pedidos;
  ASSERT_EQ(ps.size(), 7u);
  EXPECT_EQ(s.doTipo("ferramentas").size(), 5u);
  const auto& auditoria = ps[6];
  EXPECT_TRUE(auditoria.pedido.ferramentas.empty());
  ASSERT_EQ(auditoria.mensagens.size(), historicoInicial().size() + 1);
  EXPECT_TRUE(contem(auditoria.mensagens, "porque o ciclo repetiu as mesmas ferramentas sem resultado novo"));
  EXPECT_TRUE(contem(auditoria.mensagens, "- SUCESSO ler_arquivo: igual"));
  ASSERT_EQ(s.doTipo("reasoning").size(), 1u);
  EXPECT_EQ(s.doTipo("reasoning")[0]->reasoning, "\n🔎 Conferindo o que foi concluído antes de encerrar…\n");
  // The audit answered nothing: the closing text stands in.
  ASSERT_GE(s.eventos.size(), 2u);
  EXPECT_EQ(s.eventos[s.eventos.size() - 2].texto, kNaoConcluiu);
  EXPECT_EQ(usoFinal(s)["zerezi_rodadas"], 7);
}

TEST(Ciclo, TheRoundCeilingStartsTheAuditAndCallsDuringItEndTheRun) {
  auto t = std::make_shared<TransporteRoteirizado>([](int n, const PedidoRecebido&) {
    return chamadas({chamada(std::to_string(n), "ler_arquivo", {{"caminho", std::to_string(n)}})});
  });
  auto e = std::make_shared<Executor>();
  e->responder = [](const PedidoFerramenta& p) { return resultado(p, true, "novo " + p.id); };
  auto a = argumentos(t, e);
  a.maxVoltas = 8;
  Idioma::aplicar("en");
  const auto s = rodarCiclo(std::move(a));
  Idioma::aplicar("pt");
  ASSERT_FALSE(s.falha) << erroDe(s);
  EXPECT_EQ(e->chamados.size(), 8u);
  const auto& ps = t->registro->pedidos;
  ASSERT_EQ(ps.size(), 10u);
  EXPECT_TRUE(ps[9].pedido.ferramentas.empty());
  EXPECT_TRUE(contem(ps[9].mensagens, "porque o ciclo atingiu o teto seguro"));
  ASSERT_GE(s.eventos.size(), 2u);
  EXPECT_EQ(s.eventos[s.eventos.size() - 2].tipo, "delta");
  EXPECT_EQ(s.eventos[s.eventos.size() - 2].texto,
            "I couldn't finish even after reviewing the failures automatically. What worked was kept; see below "
            "what is still pending.");
  EXPECT_EQ(usoFinal(s), (ojson{{"prompt_tokens", 100}, {"zerezi_context_tokens", 10}, {"zerezi_rodadas", 10}}));
}

TEST(Ciclo, AnAnnouncementWithoutActionIsNudgedOnceThenTheRunWaitsForThePerson) {
  struct Caso {
    const char* primeira;
    bool cutuca;
  };
  const Caso casos[] = {
      {"Vou corrigir o arquivo agora.", true},
      {"OK, I'LL  FIX it.", true},
      {"これから修正します。", true},
      {"Vamos  começar já", true},
      {"VOU COMEÇAR", true},
      {"Vou\u00A0corrigir isso", true}, // a no-break space is white space too
      {"Já está corrigido, nada a fazer.", false},
      {"vou corrigindo aos poucos", false},
  };
  for (const auto& c : casos) {
    auto t = std::make_shared<TransporteRoteirizado>([&c](int n, const PedidoRecebido&) {
      return n == 0 ? texto(c.primeira) : texto("Pronto.");
    });
    auto a = argumentos(t, sempre(true));
    a.exigeAcao = true;
    const auto s = rodarCiclo(std::move(a));
    ASSERT_FALSE(s.falha) << erroDe(s);
    const auto& ps = t->registro->pedidos;
    if (!c.cutuca) {
      EXPECT_EQ(ps.size(), 1u) << c.primeira;
      EXPECT_EQ(s.tipos(), (std::vector<std::string>{"delta", "done"})) << c.primeira;
      continue;
    }
    ASSERT_EQ(ps.size(), 2u) << c.primeira;
    const auto& h = ps[1].mensagens;
    EXPECT_EQ(h[h.size() - 2].role, "assistant");
    EXPECT_EQ(h[h.size() - 2].content, c.primeira);
    EXPECT_NE(h.back().content.find("tipo=\"executar_acao_anunciada\""), std::string::npos);
    EXPECT_EQ(s.tipos(), (std::vector<std::string>{"delta", "retirar_texto", "delta", "retirar_texto", "delta", "done"}))
        << c.primeira;
    EXPECT_EQ(s.eventos[1].retirar, static_cast<std::int64_t>(base::comprimentoUtf16(c.primeira)));
    EXPECT_EQ(s.eventos[4].texto, kParou);
    EXPECT_EQ(usoFinal(s)["zerezi_aguardando_acao"], true);
    EXPECT_EQ(usoFinal(s)["zerezi_rodadas"], 2);
  }
}

TEST(Ciclo, ThePlainPathKeepsTheNudgeAndTheTruncationRecovery) {
  struct Caso {
    const char* nome;
    std::vector<const char*> respostas;
    std::vector<std::string> tipos;
  };
  const Caso casos[] = {
      {"nudge, then waits", {"Vou fazer isso.", "Vou fazer isso."},
       {"delta", "retirar_texto", "delta", "retirar_texto", "delta", "done"}},
      {"nudge, then acts", {"Vou fazer isso.", "@acao"}, {"delta", "retirar_texto", "acao", "delta", "done"}},
      {"no announcement", {"Nada a fazer aqui."}, {"delta", "done"}},
      {"cut twice", {"[context history truncated]", " [CONTEXT  history TRUNCATED] "},
       {"delta", "retirar_texto", "reasoning", "delta", "retirar_texto", "error"}},
  };
  for (const auto& c : casos) {
    auto t = std::make_shared<TransporteRoteirizado>([&c](int n, const PedidoRecebido&) {
      if (n >= static_cast<int>(c.respostas.size())) return texto("?");
      if (std::string(c.respostas[n]) != "@acao") return texto(c.respostas[n]);
      // An engine that runs its own tools reports them as actions.
      Rodada r = texto("feito");
      r.eventos.insert(r.eventos.begin(), LlmEvent::acao(resultado(chamada("x", "rodar_comando"), true, "ok")));
      return r;
    });
    t->suporta = false; // a model without tools: the plain path
    auto e = sempre(true);
    auto a = argumentos(t, e);
    a.exigeAcao = true;
    const auto s = rodarCiclo(std::move(a));
    ASSERT_FALSE(s.falha) << c.nome << ": " << erroDe(s);
    EXPECT_EQ(s.tipos(), c.tipos) << c.nome;
    for (const auto& p : t->registro->pedidos) EXPECT_TRUE(p.pedido.ferramentas.empty());
    if (s.ultimo()->tipo == "error") {
      EXPECT_EQ(s.ultimo()->erro, "resposta vazia");
    }
    EXPECT_TRUE(e->chamados.empty());
  }
}

TEST(Ciclo, TheCompletionAuditorNudgesAtMostTwice) {
  auto t = std::make_shared<TransporteRoteirizado>([](int n, const PedidoRecebido&) {
    return n == 0 ? chamadas({chamada("1", "ler_arquivo")}) : texto("terminei");
  });
  auto vistos = std::make_shared<std::vector<std::size_t>>();
  auto a = argumentos(t, sempre(true));
  a.auditarConclusao = [vistos](std::vector<RespostaFerramenta> rs) -> base::Tarefa<std::vector<std::string>> {
    vistos->push_back(rs.size());
    co_return std::vector<std::string>{"rodar os testes", "conferir o build"};
  };
  const auto s = rodarCiclo(std::move(a));
  ASSERT_FALSE(s.falha) << erroDe(s);
  EXPECT_EQ(t->registro->pedidos.size(), 4u);
  EXPECT_EQ(*vistos, (std::vector<std::size_t>{1, 1, 1}));
  std::size_t conferindo = 0;
  for (const auto* r : s.doTipo("reasoning")) conferindo += r->reasoning == "\n🔎 Conferindo se a tarefa realmente terminou…\n";
  EXPECT_EQ(conferindo, 2u);
  EXPECT_EQ(s.doTipo("retirar_texto").size(), 2u);
  const auto& nota = t->registro->pedidos[2].mensagens.back().content;
  EXPECT_NE(nota.find("tipo=\"auditoria_conclusao\""), std::string::npos);
  EXPECT_NE(nota.find("ferramentas disponíveis:\n- rodar os testes\n- conferir o build\nDepois confira novamente"),
            std::string::npos);
  EXPECT_EQ(s.ultimo()->tipo, "done");
}

TEST(Ciclo, ACutHistoryIsCompactedOnceAndASecondCutFails) {
  std::vector<OutMessage> historico = {OutMessage("user", "primeiro")};
  OutMessage ferramentas("tool", "");
  RespostaFerramenta grande;
  grande.nome = "ler_arquivo";
  grande.ok = true;
  grande.texto = std::string(20000, 'q');
  ferramentas.respostas.push_back(grande);
  historico.push_back(ferramentas);
  historico.emplace_back("user", "segundo");

  for (bool duasVezes : {false, true}) {
    auto t = std::make_shared<TransporteRoteirizado>([duasVezes](int n, const PedidoRecebido&) {
      if (n == 0) return texto("  [Conversation\n History   TRUNCATED]");
      return duasVezes ? texto("[conversation context truncated]") : texto("ok");
    });
    auto a = argumentos(t, sempre(true));
    a.mensagens = historico;
    const auto s = rodarCiclo(std::move(a));
    const auto& ps = t->registro->pedidos;
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].mensagens[1].respostas[0].texto.size(), 20000u);
    EXPECT_EQ(base::comprimentoUtf16(ps[1].mensagens[1].respostas[0].texto), 4096u);
    EXPECT_EQ(s.doTipo("reasoning")[0]->reasoning, "\n🔄 Revendo o que falhou e continuando automaticamente…\n");
    if (duasVezes) {
      EXPECT_EQ(erroDe(s), "resposta vazia");
      EXPECT_EQ(s.doTipo("retirar_texto").size(), 2u);
    } else {
      ASSERT_FALSE(s.falha) << erroDe(s);
      EXPECT_EQ(usoFinal(s)["zerezi_recuperacoes_truncamento"], 1);
      EXPECT_EQ(usoFinal(s)["zerezi_resultados_compactados"], 1);
      EXPECT_EQ(usoFinal(s)["zerezi_caracteres_compactados"], 20000 - 4096);
      EXPECT_EQ(usoFinal(s)["zerezi_rodadas"], 2);
    }
  }
}

TEST(Ciclo, AnErrorEventEndsTheRunWithoutToolsOrDone) {
  auto t = std::make_shared<TransporteRoteirizado>([](int, const PedidoRecebido&) {
    Rodada r;
    r.eventos = {LlmEvent::delta("comecei"), LlmEvent::ferramentas({chamada("1", "ler_arquivo")}),
                 LlmEvent::error("Provedor com erro (HTTP 500)"), LlmEvent::delta("nunca")};
    return r;
  });
  auto e = sempre(true);
  const auto s = rodarCiclo(argumentos(t, e));
  ASSERT_FALSE(s.falha) << erroDe(s);
  EXPECT_EQ(s.tipos(), (std::vector<std::string>{"delta", "error"}));
  EXPECT_TRUE(e->chamados.empty());
}

// The requests answered before a failure were paid for: their usage goes
// with the failure, on the error event or just before the exception, and a
// failed first request reports none.
TEST(Ciclo, TheUsageOfAnsweredRequestsGoesWithALaterFailure) {
  struct Caso {
    const char* nome;
    bool comoEvento; // the failure is an error event, else an exception
    bool primeiraFalha;
    std::vector<std::string> tipos;
    std::int64_t custo; // -1: none reported
  };
  const Caso casos[] = {
      {"exception after a round", false, false, {"ferramentas", "acao", "uso"}, 400},
      {"error event after a round", true, false, {"ferramentas", "acao", "error"}, 400},
      {"exception at once", false, true, {}, -1},
  };
  for (const auto& c : casos) {
    auto t = std::make_shared<TransporteRoteirizado>([&c](int i, const PedidoRecebido&) {
      if (i == 0 && !c.primeiraFalha) {
        Rodada r = chamadas({chamada("1", "ler_arquivo")});
        r.eventos.back() = LlmEvent::done(ValorJson(ojson{{"prompt_tokens", 10}, {"custo_centavos", 400}}));
        return r;
      }
      Rodada r;
      if (c.comoEvento) {
        r.eventos = {LlmEvent::error("Provedor com erro (HTTP 503)")};
      } else {
        r.falha = std::make_exception_ptr(LlmException("sobrecarregado", {.status = 503}));
      }
      return r;
    });
    const auto s = rodarCiclo(argumentos(t, sempre(true)));
    EXPECT_EQ(s.tipos(), c.tipos) << c.nome;
    EXPECT_EQ(static_cast<bool>(s.falha), !c.comoEvento) << c.nome;
    const LlmEvent* u = s.ultimo();
    const bool comUso = u && u->usage && u->usage->json().contains("custo_centavos");
    EXPECT_EQ(comUso ? u->usage->json()["custo_centavos"].get<std::int64_t>() : -1, c.custo) << c.nome;
  }
}

TEST(Ciclo, ExecutorFailuresBecomeResultsButAnIncompleteCheckpointEndsTheRun) {
  auto t = std::make_shared<TransporteRoteirizado>([](int n, const PedidoRecebido&) {
    return n == 0 ? chamadas({chamada("1", "ler_arquivo"), chamada("2", "escrever_arquivo")}) : texto("fim");
  });
  auto e = std::make_shared<Executor>();
  e->responder = [](const PedidoFerramenta& p) -> RespostaFerramenta {
    if (p.nome == "ler_arquivo") throw LlmException("disco cheio");
    throw CheckpointRuntimeIncompleto();
  };
  const auto s = rodarCiclo(argumentos(t, e));
  ASSERT_TRUE(s.falha);
  EXPECT_THROW(std::rethrow_exception(s.falha), CheckpointRuntimeIncompleto);
  const auto acoes = s.doTipo("acao");
  ASSERT_EQ(acoes.size(), 1u);
  EXPECT_EQ(acoes[0]->resposta->texto, "Erro ao executar ler_arquivo: disco cheio");
  EXPECT_EQ(acoes[0]->resposta->rotulo, "Falhou: ler_arquivo");
  EXPECT_EQ(acoes[0]->resposta->id, "1");
  EXPECT_EQ(t->registro->pedidos.size(), 1u);
}

TEST(Ciclo, RepeatedTemporaryValidationIsRedirectedThenBlocked) {
  auto t = std::make_shared<TransporteRoteirizado>([](int n, const PedidoRecebido&) {
    if (n == 0) return chamadas({chamada("a", "escrever_arquivo", {{"caminho", ".zerezi/tmp/v.js"}, {"n", 0}})});
    if (n < 3) return chamadas({chamada("b", "rodar_comando", {{"comando", "node .zerezi/tmp/v.js"}, {"n", n}})});
    if (n == 3) return chamadas({chamada("c", "ler_arquivo", {{"caminho", ".zerezi/tmp/v.js"}})});
    return texto("fim");
  });
  auto e = sempre(true, "ok");
  const auto s = rodarCiclo(argumentos(t, e));
  ASSERT_FALSE(s.falha) << erroDe(s);
  const auto& ps = t->registro->pedidos;
  ASSERT_EQ(ps.size(), 5u);
  EXPECT_FALSE(contem(ps[1].mensagens, "redirecionar_validacao_temporaria"));
  EXPECT_TRUE(contem(ps[2].mensagens, "tipo=\"redirecionar_validacao_temporaria\""));
  // The third run of the validator is refused; reading it is not a change.
  EXPECT_EQ(e->chamados.size(), 3u);
  const auto acoes = s.doTipo("acao");
  ASSERT_EQ(acoes.size(), 4u);
  EXPECT_EQ(acoes[2]->resposta->rotulo, "Validação temporária interrompida");
  EXPECT_TRUE(acoes[3]->resposta->ok);
}

TEST(Ciclo, CancellingTheTurnCancelsTheRequestInFlight) {
  auto t = std::make_shared<TransporteRoteirizado>([](int, const PedidoRecebido&) {
    Rodada r;
    r.eventos = {LlmEvent::delta("pensando")};
    r.travar = true;
    return r;
  });
  auto a = argumentos(t, sempre(true));
  CancelamentoDaResposta turno;
  a.opcoes.cancelamento = turno;
  auto cancelar = [](CancelamentoDaResposta c) -> base::Tarefa<void> {
    co_await base::esperar(30ms);
    c.cancelar();
  };
  base::disparar(cancelar(turno), "cancelar o turno");
  const auto s = rodarCiclo(std::move(a));
  ASSERT_TRUE(s.falha);
  EXPECT_THROW(std::rethrow_exception(s.falha), base::TarefaCancelada);
  EXPECT_EQ(t->registro->travasCanceladas, 1);
  EXPECT_EQ(s.tipos(), (std::vector<std::string>{"delta"}));
}

TEST(Ciclo, AStalledRoundFailsAtItsHardLimitWithTheFallbackText) {
  auto t = std::make_shared<TransporteRoteirizado>([](int, const PedidoRecebido&) {
    Rodada r;
    r.travar = true;
    return r;
  });
  auto a = argumentos(t, sempre(true));
  a.duracaoDoCiclo = 60ms; // a short cycle gets its first round whole
  const auto s = rodarCiclo(std::move(a));
  ASSERT_TRUE(s.falha);
  try {
    std::rethrow_exception(s.falha);
  } catch (const LlmException& e) {
    EXPECT_EQ(e.error().rfind("fallback_ferramentas_esgotadas: o ciclo de ferramentas atingiu o limite seguro de tempo", 0), 0u);
    EXPECT_FALSE(e.tipo());
  }
  EXPECT_EQ(t->registro->travasCanceladas, 1);
}

TEST(Ciclo, TheBudgetStopsBeforeARoundOrACallByTheLoopsClock) {
  auto agora = std::make_shared<std::chrono::milliseconds>(1000s);
  struct Caso {
    const char* nome;
    std::optional<std::chrono::milliseconds> missao;
    std::chrono::milliseconds passoPorChamada;
    std::size_t executados;
    std::string comeco;
    std::optional<std::string> tipo;
  };
  const Caso casos[] = {
      {"mission budget before a round", 300s, 100s, 2, "verificacao_pendente: o ciclo de ferramentas não iniciou outra rodada porque o tempo restante não comporta o piso de 120 segundo(s)", "checkpoint_tempo"},
      {"no time before a call", std::nullopt, 901s, 1, "fallback_ferramentas_esgotadas: o ciclo de ferramentas atingiu o limite seguro de tempo", std::nullopt},
  };
  for (const auto& c : casos) {
    auto t = std::make_shared<TransporteRoteirizado>([](int n, const PedidoRecebido&) {
      return chamadas({chamada("a" + std::to_string(n), "ler_arquivo", {{"n", n}}),
                       chamada("b" + std::to_string(n), "ler_arquivo", {{"m", n}})});
    });
    auto e = std::make_shared<Executor>();
    const auto passo = c.passoPorChamada;
    e->responder = [agora, passo](const PedidoFerramenta& p) {
      *agora += passo;
      return resultado(p, true, p.id);
    };
    auto a = argumentos(t, e);
    a.duracaoDoCiclo = 900s;
    a.orcamentoDaMissao = c.missao;
    a.relogio = [agora] { return *agora; };
    const auto s = rodarCiclo(std::move(a));
    ASSERT_TRUE(s.falha) << c.nome;
    try {
      std::rethrow_exception(s.falha);
    } catch (const LlmException& x) {
      EXPECT_EQ(x.error().rfind(c.comeco, 0), 0u) << c.nome << ": " << x.error();
      EXPECT_EQ(x.tipo(), c.tipo) << c.nome;
    }
    EXPECT_EQ(e->chamados.size(), c.executados) << c.nome;
  }
}

TEST(Ciclo, ANegativeMissionBudgetFailsBeforeAnyRequest) {
  auto t = std::make_shared<TransporteRoteirizado>([](int, const PedidoRecebido&) { return texto("x"); });
  auto a = argumentos(t, sempre(true));
  a.orcamentoDaMissao = -1s;
  const auto s = rodarCiclo(std::move(a));
  EXPECT_EQ(erroDe(s).rfind("verificacao_pendente: ", 0), 0u);
  EXPECT_TRUE(t->registro->pedidos.empty());
}

} // namespace
} // namespace teste_ciclo

namespace teste_ciclo {
namespace {

base::Tarefa<std::size_t> lerUmEParar(base::Fluxo<LlmEvent> f) {
  auto e = co_await f.proximo();
  co_return e ? 1u : 0u;
}

TEST(Ciclo, AReaderThatStopsReadingAbortsTheRequestInFlight) {
  auto t = std::make_shared<TransporteRoteirizado>([](int, const PedidoRecebido&) {
    Rodada r;
    r.eventos = {LlmEvent::delta("a")};
    r.travar = true;
    return r;
  });
  EXPECT_EQ(base::rodar(lerUmEParar(chatComFerramentas(argumentos(t, sempre(true))))), 1u);
  ASSERT_EQ(t->registro->pedidos.size(), 1u);
  ASSERT_TRUE(t->registro->pedidos[0].opcoes.cancelamento);
  EXPECT_TRUE(t->registro->pedidos[0].opcoes.cancelamento->cancelado());
}

TEST(Ciclo, WithoutRequiredActionThePlainPathHasNoLimitAndKeepsTheCutFlag) {
  auto t = std::make_shared<TransporteRoteirizado>([](int, const PedidoRecebido&) {
    Rodada r;
    r.eventos = {LlmEvent::delta("Vou fazer."), LlmEvent::done(ValorJson(ojson{{"output_tokens", 4}}), true)};
    return r;
  });
  auto a = argumentos(t, sempre(true));
  a.ferramentas.clear(); // no tools offered: the plain path
  const auto s = rodarCiclo(std::move(a));
  ASSERT_FALSE(s.falha) << erroDe(s);
  EXPECT_EQ(s.tipos(), (std::vector<std::string>{"delta", "done"}));
  EXPECT_TRUE(s.ultimo()->cortada);
  EXPECT_EQ(usoFinal(s), (ojson{{"output_tokens", 4}, {"zerezi_rodadas", 1}}));
  EXPECT_FALSE(t->registro->pedidos[0].opcoes.cancelamento);
}

} // namespace
} // namespace teste_ciclo
