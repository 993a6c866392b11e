// Shutdown runs once, in order, and never waits forever for a stream.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"
#include "tests/comum/estado_teste.hpp"

using namespace std::chrono_literals;

namespace {

class Encerramento : public teste::EstadoTeste {
protected:
  std::vector<std::string> eventosDoEncerramento() {
    std::vector<std::string> r;
    for (const auto& e : eventos()) {
      auto nome = e.value("evento", "");
      if (nome.rfind("encerramento_", 0) == 0) r.push_back(nome);
    }
    return r;
  }
};

TEST_F(Encerramento, UmaVezSoEmOrdem) {
  base::rodar(estado->boot());
  base::rodar(estado->encerrar());
  base::rodar(estado->encerrar());
  EXPECT_TRUE(estado->encerrando);
  EXPECT_EQ(eventosDoEncerramento(), (std::vector<std::string>{"encerramento_inicio", "encerramento_concluido"}));
}

TEST_F(Encerramento, UmaSessaoQueNaoParaSoEAnotada) {
  base::rodar(estado->boot());
  auto sessao = std::make_unique<zerezi::SessaoDeConversa>();
  sessao->gerando = true;
  estado->sessoes["teimosa"] = std::move(sessao);
  estado->esperaDasSessoesNoEncerramento = 200ms;

  auto inicio = std::chrono::steady_clock::now();
  base::rodar(estado->encerrar());
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 200ms);
  EXPECT_TRUE(estado->sessoes["teimosa"]->cancelada);

  EXPECT_EQ(eventosDoEncerramento(), (std::vector<std::string>{"encerramento_inicio", "encerramento_stream_pendente",
                                                               "encerramento_concluido"}));
  auto pendente = eventos("encerramento_stream_pendente");
  ASSERT_EQ(pendente.size(), 1u);
  EXPECT_EQ(pendente[0]["nivel"], "aviso");
  EXPECT_EQ(pendente[0]["dados"]["quantidade"], 1);
}

} // namespace
