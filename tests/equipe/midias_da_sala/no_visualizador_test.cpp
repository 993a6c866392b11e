// A team room's picture drawn by the message images and the viewer: loaded
// through the room media read, with the account key, never as a local path.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "base/tarefa.hpp"
#include "tests/equipe/midias_da_sala/apoio.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"

namespace teste_midia_da_sala_no_visualizador {

using namespace teste_midias_da_sala;

const std::string kRota = "/zu/equipe/sala/0123456789abcdef0123456789abcdef/anexo";

TEST(MidiaDaSalaNoVisualizador, AImagemDaSalaSeDesenhaSoComOConteudoDaReferencia) {
  fakes::ServicoDeConta servico;
  ContaDaSala eu{servico};
  const std::string png = pngDeVerdade(8);
  const std::string referencia = kRota + "?id=" + sha256(png);
  servico.responder("GET", kRota, fakes::RespostaDoServico{200, png});

  auto imagem = base::rodar(zerezi::carregarImagemDaFonte(nullptr, referencia, 0, 0));
  ASSERT_TRUE(imagem);
  EXPECT_EQ(gdk_pixbuf_get_width(imagem.get()), 8);
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(servico.pedidos()[0].cabecalho("Authorization"), "Bearer chave-1");

  servico.responder("GET", kRota, fakes::RespostaDoServico{200, pngDeVerdade(9)});
  EXPECT_FALSE(base::rodar(zerezi::carregarImagemDaFonte(nullptr, referencia, 0, 0)));
}

} // namespace teste_midia_da_sala_no_visualizador
