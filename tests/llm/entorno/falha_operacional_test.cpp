#include <gtest/gtest.h>

#include "llm/entorno/falha_operacional.hpp"

using namespace std::chrono_literals;
using zerezi::AcaoRecuperacaoOperacional;
using zerezi::EstadoEfeitoOperacional;
using zerezi::SinaisDaFalha;
using zerezi::TipoFalhaOperacional;

// The recovery action decides whether a mission goes on by itself: waiting
// only for what can come back, never repeating an effect that may have run.
TEST(FalhaOperacional, TheRecoveryActionFollowsTheFailureAndWhatTheWorkAlreadyDid) {
  const SinaisDaFalha comPonto{.temCheckpoint = true};
  const SinaisDaFalha incerto{.temCheckpoint = true, .estadoEfeito = EstadoEfeitoOperacional::incerto};
  struct Caso {
    const char* erro;
    SinaisDaFalha sinais;
    TipoFalhaOperacional tipo;
    AcaoRecuperacaoOperacional acao;
    std::chrono::milliseconds atraso;
  };
  const Caso casos[] = {
      {"Could not connect to 127.0.0.1: Connection refused", {}, TipoFalhaOperacional::rede,
       AcaoRecuperacaoOperacional::aguardarRede, 0ms},
      {"ssh: connect to host box port 22: Connection refused", {}, TipoFalhaOperacional::ssh,
       AcaoRecuperacaoOperacional::aguardarSsh, 0ms},
      {"HTTP 429 rate", {.status = 429}, TipoFalhaOperacional::transporte, AcaoRecuperacaoOperacional::repetirComEspera,
       30s},
      {"request timed out", {}, TipoFalhaOperacional::transporte, AcaoRecuperacaoOperacional::repetirComEspera, 15s},
      {"execucao_interrompida: o aplicativo fechou", comPonto, TipoFalhaOperacional::atualizacao,
       AcaoRecuperacaoOperacional::retomarCheckpoint, 0ms},
      {"execucao_interrompida: o aplicativo fechou", incerto, TipoFalhaOperacional::atualizacao,
       AcaoRecuperacaoOperacional::solicitarAcao, 0ms},
      {"execucao_interrompida: o aplicativo fechou", {}, TipoFalhaOperacional::atualizacao,
       AcaoRecuperacaoOperacional::solicitarAcao, 0ms},
      {"verificacao_pendente: falta o teste", comPonto, TipoFalhaOperacional::ferramenta,
       AcaoRecuperacaoOperacional::retomarCheckpoint, 0ms},
      {"HTTP 401 invalid api key", {}, TipoFalhaOperacional::credencial, AcaoRecuperacaoOperacional::solicitarAcao,
       0ms},
      {"cancelled by the user", {}, TipoFalhaOperacional::cancelamento, AcaoRecuperacaoOperacional::encerrarCancelado,
       0ms},
      {"", {}, TipoFalhaOperacional::desconhecida, AcaoRecuperacaoOperacional::encerrarFalha, 0ms},
  };
  for (const auto& c : casos) {
    const auto f = zerezi::classificarFalhaOperacional(c.erro, c.sinais);
    EXPECT_EQ(f.tipo, c.tipo) << c.erro;
    EXPECT_EQ(f.acao, c.acao) << c.erro;
    EXPECT_EQ(f.atraso, c.atraso) << c.erro;
    EXPECT_FALSE(f.codigo.empty()) << c.erro;
    EXPECT_FALSE(f.rotulo.empty()) << c.erro;
    // Stored by name and read back the same.
    EXPECT_EQ(zerezi::tipoDeFalhaPeloNome(zerezi::nomeDaFalhaOperacional(f.tipo)), f.tipo);
    EXPECT_EQ(zerezi::acaoDeRecuperacaoPeloNome(zerezi::nomeDaAcaoDeRecuperacao(f.acao)), f.acao);
  }
  EXPECT_EQ(zerezi::tipoDeFalhaPeloNome("outra"), TipoFalhaOperacional::desconhecida);
  EXPECT_EQ(zerezi::acaoDeRecuperacaoPeloNome("outra"), AcaoRecuperacaoOperacional::encerrarFalha);
}
