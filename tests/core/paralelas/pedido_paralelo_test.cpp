// What a paired device may ask for in parallel, the size cap of an answer
// and the safe form of a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/git/git_paralelo.hpp"
#include "core/paralelas/pedido_paralelo.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

using J = nlohmann::ordered_json;

std::string codigoDe(const J& pedido) {
  try {
    PedidoParalelo::ler(pedido);
    return "aceito";
  } catch (const ErroDeFormato& e) {
    return e.what();
  }
}

TEST(PedidoParalelo, AcceptsTheListedFieldsAndRefusesEachBrokenRuleWithItsCode) {
  struct Caso {
    J pedido;
    std::string codigo;
  };
  const J conflito = {{"operation", "parallel.git.conflict.read"}, {"taskId", "t1"}};
  auto comCaminho = [&](const std::string& p) {
    J j = conflito;
    j["path"] = p;
    return j;
  };
  const std::vector<Caso> casos = {
      {{{"operation", "parallel.list"}}, "aceito"},
      {{{"operation", "parallel.list"}, {"projectId", "project:x"}}, "aceito"},
      {{{"operation", "parallel.nada"}}, "operation_not_allowed"},
      {{{"operation", 3}}, "operation_not_allowed"},
      {J::object(), "operation_not_allowed"},
      {{{"operation", "parallel.git.push"}, {"taskId", "t"}, {"foo", 1}}, "operation_not_allowed"},
      {{{"operation", "parallel.git.push"}}, "invalid_parallel_request"},
      {{{"operation", "parallel.git.push"}, {"taskId", std::string(160, 'a')}}, "aceito"},
      {{{"operation", "parallel.git.push"}, {"taskId", std::string(161, 'a')}}, "invalid_parallel_request"},
      // Lengths count UTF-16 units: 80 "é" are 160 units in 160 bytes, 80 emoji 160 units in 320 bytes.
      {{{"operation", "parallel.git.push"}, {"taskId", [] {
          std::string s;
          for (int i = 0; i < 80; ++i) s += "😀";
          return s;
        }()}},
       "aceito"},
      {{{"operation", "parallel.git.commit"}, {"taskId", "t"}, {"message", "um\ndois"}}, "invalid_parallel_request"},
      {{{"operation", "parallel.git.commit"}, {"taskId", "t"}, {"message", std::string("a\0b", 3)}},
       "invalid_parallel_request"},
      {{{"operation", "parallel.create"}, {"title", "   "}, {"instruction", "faça"}}, "invalid_parallel_request"},
      {{{"operation", "parallel.create"}, {"title", "t"}, {"instruction", "linha\noutra"}}, "aceito"},
      {{{"operation", "parallel.git.diff"}, {"taskId", "t"}, {"staged", "yes"}}, "invalid_parallel_request"},
      {{{"operation", "parallel.git.diff"}, {"taskId", "t"}, {"staged", nullptr}, {"destination", true}}, "aceito"},
      {{{"operation", "parallel.git.conflict.resolve"}, {"taskId", "t"}, {"path", "a"}, {"content", "   "}},
       "aceito"},
      {{{"operation", "parallel.git.conflict.resolve"}, {"taskId", "t"}, {"path", "a"}}, "invalid_parallel_request"},
      {comCaminho("a/./b"), "aceito"},
      {comCaminho("src/x.cpp"), "aceito"},
  };
  for (const auto& c : casos) EXPECT_EQ(codigoDe(c.pedido), c.codigo) << c.pedido.dump();
  for (const char* ruim : {"/etc/x", "C:x", "a//b", "a/../b", "a/.git/config", "a/.Git. /x", "a\\..\\b", "a/b:c",
                           ".GIT..", "a/"})
    EXPECT_EQ(codigoDe(comCaminho(ruim)), "invalid_parallel_path") << ruim;
  // The request keeps the path as it came, backslashes and all.
  EXPECT_EQ(PedidoParalelo::ler(comCaminho("a\\b")).campos["path"], "a\\b");
}

TEST(PedidoParalelo, OnlyTheSixReadingOperationsDoNotWrite) {
  for (const char* op : {"parallel.list", "parallel.git.status", "parallel.git.diff", "parallel.git.conflicts",
                         "parallel.git.pr.diff", "parallel.git.conflict.read"})
    EXPECT_FALSE((PedidoParalelo{op, {}}).escreve()) << op;
  for (const char* op : {"parallel.create", "parallel.git.commit", "parallel.git.pr.review", "parallel.git.merge",
                         "parallel.git.conflict.suggest", "parallel.git.abort"})
    EXPECT_TRUE((PedidoParalelo{op, {}}).escreve()) << op;
  EXPECT_EQ((PedidoParalelo{"parallel.git.push", {{"taskId", "t9"}}}).tarefaId(), "t9");
}

TEST(RespostaParalela, PassesAtOneMillionBytesAndIsReplacedOnePast) {
  // {"operation":"x","output":"…"} is 29 bytes around the text.
  auto resposta = [](std::size_t bytes) { return J{{"operation", "x"}, {"output", std::string(bytes - 29, 'a')}}; };
  ASSERT_EQ(resposta(1000000).dump().size(), 1000000u);
  EXPECT_EQ(limitarRespostaParalela(resposta(1000000)), resposta(1000000));
  EXPECT_EQ(limitarRespostaParalela(resposta(1000001)),
            (J{{"ok", false}, {"error", "executor_result_too_large"}, {"operation", "x"}}));
  // Counted as UTF-8: 500,001 "é" are over the cap.
  std::string acentos;
  for (int i = 0; i < 500001; ++i) acentos += "é";
  EXPECT_EQ(limitarRespostaParalela(J{{"output", acentos}}),
            (J{{"ok", false}, {"error", "executor_result_too_large"}}));
}

TEST(RespostaParalela, AFailureBecomesItsCodeAndASentenceForPeople) {
  struct Caso {
    std::exception_ptr erro;
    std::string codigo, saida;
  };
  const std::string generica =
      "Não foi possível concluir no computador. Atualize e confira o estado antes de tentar novamente.";
  const std::vector<Caso> casos = {
      {std::make_exception_ptr(FalhaGitParalelo("tarefa_viva")), "tarefa_viva",
       "Pause ou conclua o agente antes de alterar o Git."},
      {std::make_exception_ptr(FalhaGitParalelo("conta", "detalhe")), "conta",
       "A conta mudou. Abra a tarefa novamente."},
      {std::make_exception_ptr(FalhaGitParalelo("destino_mudou")), "destino_mudou", generica},
      {std::make_exception_ptr(SemPermissao(Capacidade::arquivos, "x")), "permission_denied", generica},
      {std::make_exception_ptr(ErroDeFormato("parallel_task_not_found")), "parallel_task_not_found", generica},
      {std::make_exception_ptr(std::runtime_error("/home/pessoa/segredo")), "executor_failed", generica},
  };
  for (const auto& c : casos) {
    try {
      std::rethrow_exception(c.erro);
    } catch (const std::exception& e) {
      EXPECT_EQ(erroParaleloSeguro(e, "parallel.git.commit"),
                (J{{"ok", false}, {"operation", "parallel.git.commit"}, {"error", c.codigo}, {"output", c.saida}}));
    }
  }
}

} // namespace
} // namespace zerezi
