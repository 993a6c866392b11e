// Adding prompts to a shared queue and editing a waiting one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "tests/app/itens_da_fila/apoio_itens.hpp"

using namespace zerezi;
using nlohmann::json;

class EnvioDoItem : public teste::ItensTeste {};

TEST_F(EnvioDoItem, APromptBecomesOneQueuedItemAndItsLocalMessage) {
  auto r = base::rodar(filas()._enfileirarCompartilhada(conversa, "Primeiro", {}));
  EXPECT_EQ(r, ResultadoEnvio::enfileirado);
  ASSERT_EQ(servico.snapshot["items"].size(), 1u);
  const std::string itemId = servico.snapshot["items"][0]["id"];
  const auto m = local(itemId);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->status, "queued");
  EXPECT_EQ(m->role, "user");
  EXPECT_EQ(m->text(), "Primeiro");

  // The same message again: no second item.
  auto repetida = *m;
  EXPECT_EQ(base::rodar(filas()._enfileirarMensagemCompartilhada(conversa, repetida)), ResultadoEnvio::enfileirado);
  EXPECT_EQ(servico.snapshot["items"].size(), 1u);
  EXPECT_EQ(servico.operacoesDe("add").size(), 1u);
  // A plan message under an id whose item lacks the plan requirement is refused.
  auto plano = repetida;
  plano.parts.push_back(ContentPart::metadado("x", "plano_aprovado"));
  EXPECT_THROW(base::rodar(filas()._enfileirarMensagemCompartilhada(conversa, plano)), ConflitoNaFila);
}

TEST_F(EnvioDoItem, AFullPausedOrMissingQueueAnswersSo) {
  mudarNoServico([](json& s) { s["limit"] = 1; });
  EXPECT_EQ(base::rodar(filas()._enfileirarCompartilhada(conversa, "um", {})), ResultadoEnvio::enfileirado);
  EXPECT_EQ(base::rodar(filas()._enfileirarCompartilhada(conversa, "dois", {})), ResultadoEnvio::filaCheia);
  EXPECT_EQ(servico.snapshot["items"].size(), 1u);

  mudarNoServico([](json& s) {
    s["limit"] = 15;
    s["paused"] = true;
  });
  EXPECT_EQ(base::rodar(filas()._enfileirarCompartilhada(conversa, "três", {})), ResultadoEnvio::enfileiradoEmPausa);
  ASSERT_TRUE(filas().filaParadaDe(id));
  EXPECT_EQ(filas().filaParadaDe(id)->motivo, MotivoDaParada::desativada);

  remota->fechar();
  EXPECT_EQ(base::rodar(filas()._enfileirarCompartilhada(conversa, "quatro", {})), ResultadoEnvio::indisponivel);
  filas().estadoFilas.remotas.erase(id);
  EXPECT_EQ(base::rodar(filas()._enfileirarCompartilhada(conversa, "cinco", {})), ResultadoEnvio::indisponivel);
}

TEST_F(EnvioDoItem, EditingKeepsTheNonTextPartsAndRefusesAnEmptyItem) {
  const auto foto = raiz_ + "/f.png";
  std::ofstream(foto, std::ios::binary) << "PNG";
  auto comFoto = pedido("velho", {ContentPart::image("image/png", foto)});
  auto soTexto = pedido("só texto");
  noServico(comFoto);
  noServico(soTexto);
  aplicar();

  EXPECT_TRUE(base::rodar(filas()._editarMensagemCompartilhada(id, comFoto.id(), "  novo  ")));
  auto aberto = abrirItem(comFoto.id(), servico.item(comFoto.id())->at("payload"));
  ASSERT_EQ(aberto["parts"].size(), 2u);
  EXPECT_EQ(aberto["parts"][0]["text"], "novo");
  EXPECT_EQ(aberto["parts"][1]["type"], "image");
  ASSERT_EQ(servico.operacoesDe("edit").size(), 1u);
  EXPECT_EQ(local(comFoto.id())->text(), "novo");

  EXPECT_TRUE(base::rodar(filas()._editarMensagemCompartilhada(id, comFoto.id(), "")));
  aberto = abrirItem(comFoto.id(), servico.item(comFoto.id())->at("payload"));
  ASSERT_EQ(aberto["parts"].size(), 1u);
  EXPECT_EQ(aberto["parts"][0]["type"], "image");

  EXPECT_FALSE(base::rodar(filas()._editarMensagemCompartilhada(id, soTexto.id(), "   ")));
  EXPECT_FALSE(base::rodar(filas()._editarMensagemCompartilhada(id, "nao-existe", "x")));
  mudarNoServico([&](json&) { (*servico.item(soTexto.id()))["state"] = "running"; });
  EXPECT_FALSE(base::rodar(filas()._editarMensagemCompartilhada(id, soTexto.id(), "outro")));
  EXPECT_EQ(servico.operacoesDe("edit").size(), 2u);
}

TEST_F(EnvioDoItem, EditingRefusesAnItemAboveTheLimit) {
  auto m = pedido("curto");
  noServico(m);
  EXPECT_THROW(
      {
        try {
          base::rodar(filas()._editarMensagemCompartilhada(id, m.id(), std::string(262'200, 'x')));
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "payload_too_large");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_TRUE(servico.operacoesDe("edit").empty());
}

TEST_F(EnvioDoItem, AnApprovedPlanGoesToTheQueuesExecutorOnly) {
  const std::string revisao(64, 'a');
  PlanoDoTurno plano{"1. Ler\n2. Mudar", "aprovado", kOutro, "aprovacao-123"};
  base::rodar(filas()._enfileirarPlanoCompartilhado(conversa, plano, std::nullopt, "msg-srv-1", revisao));
  const auto adds = servico.operacoesDe("add");
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0]["item_id"], "aprovacao-123");
  EXPECT_EQ(adds[0]["requirements"], json::array({"plan_readonly_v1"}));
  const auto aberto = abrirItem("aprovacao-123", adds[0]["payload"]);
  ASSERT_EQ(aberto["parts"].size(), 3u);
  EXPECT_EQ(aberto["parts"][0]["text"], "1. Ler\n2. Mudar");
  EXPECT_EQ(aberto["parts"][1]["type"], "plano_aprovado");
  EXPECT_EQ(aberto["parts"][1]["text"], "aprovacao-123");
  EXPECT_EQ(aberto["parts"][2]["type"], "plano_fila");
  EXPECT_EQ(aberto["parts"][2]["text"],
            R"({"message_id":"msg-srv-1","revision":")" + revisao + R"(","executor":")" + kOutro + R"("})");

  const std::string aguarda = "A fila compartilhada aguarda conexão e pareamento com o executor.";
  auto erro = [&](PlanoDoTurno p) {
    try {
      base::rodar(filas()._enfileirarPlanoCompartilhado(conversa, p, std::nullopt, "msg-srv-1", revisao));
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  plano.executor = "outro-aparelho";
  plano.aprovacaoId = "aprovacao-456";
  EXPECT_EQ(erro(plano), aguarda);
  plano.executor = kOutro;
  remota->online = false;
  EXPECT_EQ(erro(plano), aguarda);
  remota->online = true;
  mudarNoServico([](json& s) { s.erase("supported_requirements"); });
  EXPECT_EQ(erro(plano), "Atualize o executor para usar o modo Plano na fila compartilhada.");
  EXPECT_EQ(servico.operacoesDe("add").size(), 1u);
}
