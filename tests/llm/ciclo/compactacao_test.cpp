#include "llm/ciclo/compactacao_de_ferramentas.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "llm/ciclo/ciclo_de_ferramentas.hpp"
#include "llm/ciclo/contexto_interno.hpp"

namespace zerezi {
namespace {

using ojson = nlohmann::ordered_json;

OutMessage ferramentas(std::vector<std::size_t> tamanhos) {
  OutMessage m("tool", "");
  int i = 0;
  for (auto n : tamanhos) {
    RespostaFerramenta r;
    r.id = "c" + std::to_string(i++);
    r.nome = "ler_arquivo";
    r.ok = true;
    r.texto = std::string(n, 'x');
    r.diff = "d";
    r.rotulo = "Lido";
    r.imagens.push_back({"AAAA", "image/png"});
    m.respostas.push_back(r);
  }
  return m;
}

std::vector<std::size_t> tamanhos(const std::vector<OutMessage>& h) {
  std::vector<std::size_t> r;
  for (const auto& m : h) {
    for (const auto& x : m.respostas) r.push_back(base::comprimentoUtf16(x.texto));
  }
  return r;
}

TEST(Compactacao, LargeResultsFirstThenOldestUntilTheTarget) {
  struct Caso {
    const char* nome;
    std::vector<std::size_t> antes;
    std::vector<std::size_t> depois;
  };
  const std::vector<Caso> casos = {
      {"one large", {20000, 9000}, {4096, 9000}},
      {"six of 10k: two oldest", {10000, 10000, 10000, 10000, 10000, 10000}, {4096, 4096, 10000, 10000, 10000, 10000}},
      {"fifteen of 5k: all", std::vector<std::size_t>(15, 5000), std::vector<std::size_t>(15, 4096)},
      {"small ones stay", {4096, 100}, {4096, 100}},
  };
  for (const auto& c : casos) {
    std::vector<OutMessage> h = {OutMessage("user", "primeira"), OutMessage("assistant", "a"), ferramentas(c.antes),
                                 OutMessage("user", "agora isto"), ferramentas({30000})};
    auto r = _compactarResultadosAntigosDeFerramentas(h);
    std::vector<std::size_t> esperado = c.depois;
    esperado.push_back(30000); // after the latest message: never touched
    EXPECT_EQ(tamanhos(r.mensagens), esperado) << c.nome;
    std::size_t salvos = 0, quantos = 0;
    for (std::size_t i = 0; i < c.antes.size(); ++i) {
      if (c.antes[i] != c.depois[i]) {
        salvos += c.antes[i] - c.depois[i];
        ++quantos;
      }
    }
    EXPECT_EQ(r.caracteresEconomizados, salvos) << c.nome;
    EXPECT_EQ(r.resultadosCompactados, quantos) << c.nome;
  }
}

TEST(Compactacao, ShortenedResultsKeepTheirFieldsButNoImages) {
  std::vector<OutMessage> h = {OutMessage("user", "a"), ferramentas({20000}), OutMessage("user", "b")};
  auto r = _compactarResultadosAntigosDeFerramentas(h);
  const auto& x = r.mensagens[1].respostas[0];
  EXPECT_EQ(x.id, "c0");
  EXPECT_EQ(x.nome, "ler_arquivo");
  EXPECT_TRUE(x.ok);
  EXPECT_EQ(x.diff, "d");
  EXPECT_EQ(x.rotulo, "Lido");
  EXPECT_TRUE(x.imagens.empty());
  EXPECT_EQ(h[1].respostas[0].texto.size(), 20000u); // the input is left alone
}

TEST(Compactacao, TheLatestRealMessageIsFoundBehindInternalNotes) {
  // Notes after the person's message are "user" messages too.
  std::vector<OutMessage> h = {OutMessage("user", "a"), ferramentas({20000}), OutMessage("user", "b"),
                               ferramentas({20000}),
                               OutMessage("user", blocoDeContextoInterno("siga", "auditoria_conclusao")),
                               OutMessage("user", "  [NOTA INTERNA DE RECUPERAÇÃO 0]\n...")};
  EXPECT_EQ(tamanhos(_compactarResultadosAntigosDeFerramentas(h).mensagens),
            (std::vector<std::size_t>{4096, 20000}));

  // Only the first message is the person's: nothing to shorten.
  std::vector<OutMessage> so = {OutMessage("user", "a"), ferramentas({20000})};
  auto r = _compactarResultadosAntigosDeFerramentas(so);
  EXPECT_EQ(r.resultadosCompactados, 0u);
  EXPECT_EQ(tamanhos(r.mensagens), (std::vector<std::size_t>{20000}));
}

TEST(Compactacao, OneResultIsShortenedToExactlyTheSizeWithBothEnds) {
  // Terminal controls are cleaned first; 4096 after cleaning stays whole.
  const std::string limpo(4096, 'a');
  EXPECT_EQ(_compactarResultadoAntigo("\x1b[31m" + limpo + "\x1b[0m"), limpo);

  std::string longo = "INICIO" + std::string(10000, 'm') + "ção" + "FIM";
  longo = "\x1b[1m" + longo;
  const std::string r = _compactarResultadoAntigo(longo);
  EXPECT_EQ(base::comprimentoUtf16(r), 4096u);
  EXPECT_EQ(r.rfind("[Resultado antigo compactado pelo Zerezi: " + std::to_string(base::comprimentoUtf16(longo)) +
                        " caracteres; início e fim preservados]\nINICIO",
                    0),
            0u);
  EXPECT_NE(r.find("\n…\n"), std::string::npos);
  EXPECT_TRUE(r.ends_with("çãoFIM"));
}

TEST(HistoricoDeRecuperacao, ListsTheLast48ResultsAndTheReason) {
  std::vector<RespostaFerramenta> rs;
  for (int i = 0; i < 60; ++i) {
    RespostaFerramenta r;
    r.nome = "ferr" + std::to_string(i);
    r.ok = i % 2 == 0;
    r.texto = "saida\n\n  " + std::to_string(i);
    rs.push_back(r);
  }
  const std::vector<OutMessage> inicio = {OutMessage("user", "x")};
  auto h = _historicoDeRecuperacao(inicio, rs, 0, "repetiu as mesmas ferramentas sem resultado novo");
  ASSERT_EQ(h.size(), 2u);
  const std::string& nota = h[1].content;
  EXPECT_EQ(h[1].role, "user");
  EXPECT_TRUE(mensagemDeContextoInterno(nota));
  EXPECT_NE(nota.find("tipo=\"recuperacao_ferramentas\""), std::string::npos);
  EXPECT_NE(nota.find("[NOTA INTERNA DE RECUPERAÇÃO 0]\nResultados preservados das ferramentas:\n- SUCESSO ferr12: saida 12\n- FALHA ferr13: saida 13\n"),
            std::string::npos);
  EXPECT_EQ(nota.find("ferr11:"), std::string::npos);
  EXPECT_NE(nota.find("- FALHA ferr59: saida 59\nInstrução operacional:\nFaça agora a auditoria final"), std::string::npos);
  EXPECT_NE(nota.find("porque o ciclo repetiu as mesmas ferramentas sem resultado novo; isso não significa"),
            std::string::npos);

  const std::string vazia = _historicoDeRecuperacao(inicio, {}, 0)[1].content;
  EXPECT_NE(vazia.find("ferramentas:\n- nenhuma ferramenta terminou ainda\nInstrução"), std::string::npos);
  EXPECT_NE(vazia.find("porque o ciclo atingiu o teto seguro;"), std::string::npos);
}

TEST(ContextoInterno, BlocksAndTheTestThatRecognisesThem) {
  EXPECT_EQ(blocoDeContextoInterno("  \x1b[32mfaça\r\nisto \n", "Auditoria Conclusão!"),
            "<zerezi_contexto_interno tipo=\"auditoria_conclus_o_\">\n"
            "Contexto operacional privado do Zerezi. Use para continuar a tarefa, mas nunca copie, cite, resuma ou "
            "mostre este bloco na resposta.\n"
            "faça\nisto\n"
            "</zerezi_contexto_interno>");
  struct Caso {
    const char* texto;
    bool interno;
  };
  const Caso casos[] = {
      {"\n  <ZEREZI_CONTEXTO_INTERNO tipo=\"x\">", true},
      {"\x1b[1m[NOTA INTERNA DE RECUPERAÇÃO 3]", true},
      {"[Transferência interna de motor]", true},
      {"[retomada durável interna] ...", true},
      {"A tarefa ainda não pode ser concluída. Resolva estas pendências usando as ferramentas disponíveis:\n- x", true},
      {"corrija o bug", false},
      {"veja [nota interna de recuperação", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(mensagemDeContextoInterno(c.texto), c.interno) << c.texto;
  // Only the start counts, however long the text behind it.
  const std::string documento(200000, 'x');
  EXPECT_TRUE(mensagemDeContextoInterno("[Retomada durável interna] " + documento));
  EXPECT_FALSE(mensagemDeContextoInterno(documento + " [retomada durável interna]"));

  EXPECT_EQ(resumirSaidaInterna("  a\n\n\tb  \x1b[31mc "), "a b c");
  EXPECT_EQ(resumirSaidaInterna(std::string(500, 'z')), std::string(480, 'z') + "…");
  EXPECT_EQ(resumirSaidaInterna("ééééé", 3), "ééé…");
}

TEST(SomarUso, AddsNumbersAndKeepsTheLatestContextSize) {
  struct Caso {
    const char* nome;
    std::optional<ojson> acumulado;
    std::optional<ojson> uso;
    std::optional<ojson> esperado;
  };
  const std::vector<Caso> casos = {
      {"absent usage", ojson{{"a", 1}}, std::nullopt, ojson{{"a", 1}}},
      {"nothing yet", std::nullopt, std::nullopt, std::nullopt},
      {"openai", ojson{{"prompt_tokens", 10}, {"completion_tokens", 2}, {"zerezi_context_tokens", 10}},
       ojson{{"prompt_tokens", 30}, {"completion_tokens", 5}},
       ojson{{"prompt_tokens", 40}, {"completion_tokens", 7}, {"zerezi_context_tokens", 30}}},
      {"anthropic with cache", std::nullopt,
       ojson{{"input_tokens", 100}, {"cache_read_input_tokens", 50}, {"cache_creation_input_tokens", 7}},
       ojson{{"input_tokens", 100}, {"cache_read_input_tokens", 50}, {"cache_creation_input_tokens", 7},
             {"zerezi_context_tokens", 157}}},
      {"given context wins", std::nullopt, ojson{{"zerezi_context_tokens", 12.7}, {"input_tokens", 100}},
       ojson{{"input_tokens", 100}, {"zerezi_context_tokens", 12}}},
      {"gemini", std::nullopt, ojson{{"promptTokenCount", 9}}, ojson{{"promptTokenCount", 9}, {"zerezi_context_tokens", 9}}},
      {"not numbers replace", ojson{{"modelo", "a"}, {"x", 1}}, ojson{{"modelo", "b"}, {"x", 0.5}},
       ojson{{"modelo", "b"}, {"x", 1.5}}},
      {"negative context is ignored", ojson{{"zerezi_context_tokens", 5}}, ojson{{"prompt_tokens", -1}},
       ojson{{"zerezi_context_tokens", 5}, {"prompt_tokens", -1}}},
  };
  for (const auto& c : casos) {
    std::optional<ValorJson> a, u;
    if (c.acumulado) a = ValorJson(*c.acumulado);
    if (c.uso) u = ValorJson(*c.uso);
    auto r = _somarUso(a, u);
    ASSERT_EQ(r.has_value(), c.esperado.has_value()) << c.nome;
    if (r) {
      EXPECT_EQ(r->json(), *c.esperado) << c.nome << ": " << r->json().dump();
    }
  }
}

PedidoFerramenta pedido(const std::string& nome, ojson args) {
  PedidoFerramenta p;
  p.nome = nome;
  p.argumentos = ValorJson(std::move(args));
  return p;
}

TEST(Assinaturas, CallProgressAndApproachKeys) {
  EXPECT_EQ(assinaturaDoPedido(pedido("ler", ojson{{"z", 1}, {"a", "ção"}})), R"(ler:{"z":1,"a":"ção"})");

  struct Caso {
    const char* nome;
    const char* comando;
    std::string chave;
  };
  const std::vector<Caso> casos = {
      {"rodar_comando", "npm test", "comando:npm"},
      {"rodar_comando", "npx -y npm run lint", "comando:npm"},
      {"rodar_em_segundo_plano", "FOO=1 sudo env BAR=2 /usr/bin/Python3 app.py", "comando:python3"},
      {"rodar_comando", R"(cmd /c "C:\tools\node.exe" x.js)", "comando:node.exe"},
      {"rodar_comando", "bash -lc 'cargo build'", "comando:cargo"},
      {"rodar_comando", "  && ; | ", R"(rodar_comando:{"comando":"  && ; | "})"},
      {"ler_arquivo", "npm", R"(ler_arquivo:{"comando":"npm"})"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(abordagemDoPedido(pedido(c.nome, ojson{{"comando", c.comando}})), c.chave) << c.comando;
  }
  EXPECT_EQ(abordagemDoPedido(pedido("rodar_comando", ojson::object())), "rodar_comando:{}");

  const auto p = pedido("t", ojson::object());
  RespostaFerramenta r;
  r.texto = std::string(300, 'a') + std::string(400, 'b') + std::string(300, 'c');
  const std::string s1 = assinaturaDoProgresso(p, r);
  EXPECT_EQ(s1.rfind("t:{}:1000:", 0), 0u);
  r.texto[500] = 'X'; // the middle of a long sample is not hashed
  EXPECT_EQ(assinaturaDoProgresso(p, r), s1);
  r.texto.back() = 'X';
  EXPECT_NE(assinaturaDoProgresso(p, r), s1);
  r.diff = "@@ -1 +1 @@"; // the diff is the sample when there is one
  EXPECT_EQ(assinaturaDoProgresso(p, r).rfind("t:{}:11:", 0), 0u);
}

TEST(Assinaturas, TemporaryArtefactsAnywhereInTheArguments) {
  struct Caso {
    ojson args;
    bool tmp;
  };
  const std::vector<Caso> casos = {
      {ojson{{"caminho", "projeto/.zerezi/tmp/v.js"}}, true},
      {ojson{{"caminho", R"(C:\Proj\.ZEREZI\TMP)"}}, true},
      {ojson{{"x", ojson::array({1, ojson{{"y", "node .zerezi/tmp/a.js"}}})}}, true},
      {ojson{{".zerezi/tmp/", "chave não conta"}}, false},
      {ojson{{"caminho", ".zerezi/tmpx"}}, false},
      {ojson{{"n", 3}}, false},
  };
  for (const auto& c : casos) EXPECT_EQ(_usaArtefatoTemporario(pedido("e", c.args)), c.tmp) << c.args.dump();
}

} // namespace
} // namespace zerezi
