// A room's picture from one member's answer to another member's screen, on
// the stand-in team service: uploaded by the asker during her turn, kept by
// the service only when its content id is the bytes' own, read back by a
// colleague with her own key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/equipe/midias_da_sala/apoio.hpp"
#include "tests/fakes/equipes_na_conta.hpp"

namespace teste_midias_na_equipe {

using zerezi::AcaoDaIa;
using zerezi::EquipeApi;
using zerezi::MidiaDaAcao;
namespace mc = zerezi::miniaturas_compartilhadas;
using namespace teste_midias_da_sala;

TEST(MidiasNaEquipe, AImagemDaVezDeUmaChegaAOutraPelaSala) {
  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes(servico);
  equipes.conta("chave-1", "u1", "Ana", "ana@example.com");
  equipes.conta("chave-2", "u2", "Bia", "bia@example.com");
  const std::string equipe = equipes.criarEquipe("u1", "Estúdio");
  equipes.membro(equipe, "u2");
  const std::string sala = equipes.criarSala(equipe, "ia", "Ideias", "u1");
  ContaDaSala eu(servico);

  // Ana asks; her prompt is first in line, so her turn comes at once.
  auto pedir = EquipeApi::pedir("POST", zerezi::caminhoCodificado({"sala", sala, "mensagens"}),
                                {{"texto", "desenhe um gato"}, {"executor", "cliente"}});
  const std::string fila = base::rodar(std::move(pedir)).at("fila_id");
  auto vez = EquipeApi::pedir("POST", zerezi::caminhoCodificado({"fila", fila, "vez"}), nlohmann::json::object());
  ASSERT_EQ(base::rodar(std::move(vez)).value("vez", false), true);

  PastaTemporaria pasta;
  const std::string png = pngDeVerdade(7);
  const std::string caminho = pasta.caminho + "/gato.png";
  teste::escreverArquivo(caminho, png);
  const std::string texto = pasta.caminho + "/nota.png";
  teste::escreverArquivo(texto, "não é imagem");
  zerezi::MiniaturasCompartilhadas publicador(servico.endereco(), "chave-1", [] { return true; }, fila, sala,
                                              {pasta.caminho});
  const AcaoDaIa acao(AcaoDaIa::Campos{.id = {},
                                       .midias = {MidiaDaAcao(caminho, "image/png", "gato.png"),
                                                  MidiaDaAcao(texto, "image/png", "nota.png")},
                                       .ferramenta = "gerar_imagem",
                                       .rotulo = "Imagem"});
  const auto acoes = base::rodar(publicador.acoes({acao}));
  publicador.fechar();

  const std::string id = sha256(png);
  const std::string referencia = "/zu/equipe/sala/" + sala + "/anexo?id=" + id;
  ASSERT_EQ(acoes.size(), 1u);
  ASSERT_EQ(acoes[0]["midias"].size(), 1u);
  EXPECT_EQ(acoes[0]["midias"][0]["fonte"], referencia);
  ASSERT_EQ(equipes.midiasRecebidas().size(), 1u);
  const auto& recebida = equipes.midiasRecebidas().begin()->second;
  EXPECT_EQ(equipes.midiasRecebidas().begin()->first, id);
  EXPECT_EQ(recebida.bytes, png);
  EXPECT_EQ(recebida.tipo, "image/png");
  EXPECT_EQ(recebida.nome, "gato.png");
  EXPECT_EQ(recebida.sala, sala);
  EXPECT_EQ(equipes.midiasRecusadas(), 0);

  // Bia, on her computer, draws it with her own key.
  eu.conta = "u2";
  eu.chave = "chave-2";
  EquipeApi::esquecer();
  EXPECT_EQ(base::rodar(mc::baixarMidiaCompartilhada(referencia)), png);
}

} // namespace teste_midias_na_equipe
