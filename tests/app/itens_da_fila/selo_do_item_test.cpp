// Sealing and opening shared items: scope, size limit, attachments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/filas/anexos_da_fila.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "sync/rotulos_da_fila.hpp"
#include "tests/app/itens_da_fila/apoio_itens.hpp"

using namespace zerezi;
using nlohmann::json;

namespace {

std::string erroDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

} // namespace

class SeloDoItem : public teste::ItensTeste {
protected:
  std::string arquivo(const std::string& nome, std::size_t bytes) {
    const auto caminho = raiz_ + "/" + nome;
    std::ofstream(caminho, std::ios::binary) << std::string(bytes, 'z');
    return caminho;
  }

  // An item another device could have sealed with these parts, put in the queue.
  void forjado(const std::string& itemId, const nlohmann::ordered_json& partes) {
    nlohmann::ordered_json plano{{"domain", "zerezi-prompt-queue/v1"},
                                 {"conversation_id", "srv-" + id},
                                 {"item_id", itemId},
                                 {"source_device", "outro"},
                                 {"parts", partes},
                                 {"model", "m1"},
                                 {"mode", "chat"}};
    const auto selado = CanalExecutorCrypto::cifrar(plano, std::string(rotulos_da_fila::kItem) + std::string(43, 'k'));
    mudarNoServico([&](json& s) {
      s["items"].push_back({{"id", itemId},
                            {"state", "queued"},
                            {"payload", {{"nonce", selado.nonce}, {"ciphertext", selado.ciphertext}}},
                            {"version", 1}});
    });
  }
};

TEST_F(SeloDoItem, ASealedItemOpensOnlyForItsItemAndConversation) {
  conversa.codigo = true;
  const auto m = pedido("Olá, fila");
  const auto payload = selar(m);
  ASSERT_TRUE(payload.contains("nonce"));
  ASSERT_TRUE(payload.contains("ciphertext"));
  EXPECT_EQ(payload.dump().find("Olá"), std::string::npos);

  const auto plano = abrirItem(m.id(), payload);
  EXPECT_EQ(plano["domain"], "zerezi-prompt-queue/v1");
  EXPECT_EQ(plano["conversation_id"], "srv-" + id);
  EXPECT_EQ(plano["item_id"], m.id());
  EXPECT_EQ(plano["source_device"], kEste);
  EXPECT_EQ(plano["model"], "m1");
  EXPECT_EQ(plano["mode"], "code");
  ASSERT_EQ(plano["parts"].size(), 1u);
  EXPECT_EQ(plano["parts"][0]["text"], "Olá, fila");
  // The plain item keeps its keys in the order the other devices expect.
  const auto ordenado = CanalExecutorCrypto::decifrar(
      payload["nonce"].get<std::string>(), payload["ciphertext"].get<std::string>(),
      std::string(rotulos_da_fila::kItem) + std::string(43, 'k'));
  std::vector<std::string> chaves;
  for (auto it = ordenado.begin(); it != ordenado.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"domain", "conversation_id", "item_id", "source_device", "parts", "model",
                                              "mode"}));

  EXPECT_EQ(erroDe([&] { abrirItem("outro-item", payload); }), "queue_envelope_scope");
  mudarNoServico([](json& s) { s["conversation_id"] = "srv-outra"; });
  EXPECT_EQ(erroDe([&] { abrirItem(m.id(), payload); }), "queue_envelope_scope");
  // A result sealed under the same key is not an item.
  mudarNoServico([&](json& s) { s["conversation_id"] = "srv-" + id; });
  nlohmann::ordered_json resultado{{"domain", "zerezi-prompt-queue-result/v1"},
                                   {"conversation_id", "srv-" + id},
                                   {"item_id", m.id()},
                                   {"error", ""}};
  const auto selado =
      CanalExecutorCrypto::cifrar(resultado, std::string(rotulos_da_fila::kItem) + std::string(43, 'k'));
  EXPECT_EQ(erroDe([&] { abrirItem(m.id(), json{{"nonce", selado.nonce}, {"ciphertext", selado.ciphertext}}); }),
            "queue_envelope_scope");
}

TEST_F(SeloDoItem, ThePlainItemMayHaveExactly262128Bytes) {
  const auto curto = pedido("x");
  const auto tamanho = abrirItem(curto.id(), selar(curto)).dump().size();
  ASSERT_LT(tamanho, 262'128u);
  auto noLimite = pedido(std::string(1 + 262'128 - tamanho, 'x'));
  // Same id length, so only the text's length differs.
  EXPECT_EQ(abrirItem(noLimite.id(), selar(noLimite)).dump().size(), 262'128u);
  auto acima = pedido(std::string(2 + 262'128 - tamanho, 'x'));
  EXPECT_EQ(erroDe([&] { selar(acima); }), "O prompt excede o tamanho permitido na fila compartilhada.");
}

TEST_F(SeloDoItem, ANonExecutorSendsFileBytesWithinTheLimits) {
  const auto a = arquivo("a.png", 90'000);
  const auto b = arquivo("b.png", 90'000);
  const auto c = arquivo("c.png", 90'001);
  const auto grande = arquivo("grande.pdf", 180'001);
  auto dois = pedido("fotos", {ContentPart::image("image/png", a), ContentPart::image("image/png", b)});
  const auto plano = abrirItem(dois.id(), selar(dois));
  ASSERT_EQ(plano["parts"].size(), 3u);
  EXPECT_FALSE(plano["parts"][1].contains("path"));
  EXPECT_EQ(plano["parts"][1]["queue_bytes"].get<std::string>().size(), 120'000u);

  auto demais = pedido("fotos", {ContentPart::image("image/png", a), ContentPart::image("image/png", c)});
  EXPECT_EQ(erroDe([&] { selar(demais); }), "queue_attachment_too_large");
  auto umSo = pedido("doc", {ContentPart::image("image/png", grande)});
  EXPECT_EQ(erroDe([&] { selar(umSo); }), "Envie anexos grandes pelo aparelho executor.");
  auto sumido = pedido("doc", {ContentPart::image("image/png", raiz_ + "/nao-existe.png")});
  EXPECT_EQ(erroDe([&] { selar(sumido); }), "queue_attachment_unavailable");

  const auto remoto = ContentPart::fromJson({{"type", "arquivo_remoto"}, {"text", "https://x.org/a.pdf"}});
  auto comRemoto = pedido("veja", {remoto});
  EXPECT_EQ(erroDe([&] { selar(comRemoto); }), "Use o computador executor ou envie uma cópia deste arquivo.");
  // Sending it the ordinary way gives the same refusal.
  EXPECT_EQ(erroDe([&] { base::rodar(filas()._enfileirarMensagemCompartilhada(conversa, comRemoto)); }),
            "Use o computador executor ou envie uma cópia deste arquivo.");
}

TEST_F(SeloDoItem, TheExecutorAuthorisesOnlyWhatItSealed) {
  compartilhar(true);
  const auto foto = arquivo("foto.png", 10);
  auto m = pedido("foto", {ContentPart::image("image/png", foto),
                           ContentPart::fromJson({{"type", "arquivo_remoto"}, {"text", "https://x.org/a.pdf"}})});
  noServico(m);
  aplicar();
  const auto aberta = local(m.id());
  ASSERT_TRUE(aberta);
  ASSERT_EQ(aberta->parts.size(), 3u);
  EXPECT_EQ(aberta->parts[1].path(), foto);
  EXPECT_EQ(aberta->parts[2].text(), "https://x.org/a.pdf");

  // An item naming a local path that this executor never sealed is refused.
  forjado("intruso", nlohmann::ordered_json::parse(R"([{"type": "image", "path": "/etc/shadow"}])"));
  EXPECT_EQ(erroDe([&] { aplicar(); }), "queue_attachment_unavailable");
  EXPECT_FALSE(local("intruso"));
}

TEST_F(SeloDoItem, OtherDevicesWriteTheBytesUnderTheOwnersFolderOnce) {
  const auto foto = arquivo("foto.JPEG", 1000);
  auto m = pedido("foto", {ContentPart::image("image/jpeg", foto, std::nullopt, std::nullopt, "foto.JPEG")});
  noServico(m);
  aplicar();
  const auto aberta = local(m.id());
  ASSERT_TRUE(aberta);
  const std::string caminho = aberta->parts[1].path().value_or("");
  const std::string pasta = pastaDoApp() + "/prompt-queue/" + store->chaveDoDonoDasTarefas() + "/item-" + m.id();
  EXPECT_EQ(caminho.rfind(pasta + "/anexo-1-", 0), 0u) << caminho;
  EXPECT_EQ(caminho.substr(caminho.size() - 5), ".JPEG");
  EXPECT_EQ(std::filesystem::file_size(caminho), 1000u);
  const auto escrito = std::filesystem::last_write_time(caminho);
  filas().estadoFilas.aplicadas.clear();
  mudarNoServico([](json&) {});
  aplicar();
  EXPECT_EQ(std::filesystem::last_write_time(caminho), escrito);
}

TEST_F(SeloDoItem, AnItemIdThatCouldClimbOutOfTheFolderWritesNothing) {
  forjado("..", nlohmann::ordered_json::parse(R"([{"type": "doc", "queue_bytes": "AAAA", "nome": "x.txt"}])"));
  EXPECT_EQ(erroDe([&] { aplicar(); }), "queue_attachment_unavailable");
  EXPECT_FALSE(std::filesystem::exists(pastaDoApp() + "/prompt-queue"));
}
