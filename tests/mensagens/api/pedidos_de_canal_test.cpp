// The channel requests against the fake account service: what each one puts
// on the wire, what it makes of the answer, and the refusals that must stop
// a request before anything is sent.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/modelos_de_mensagem.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/mensagens/api/apoio_api.hpp"

namespace teste_pedidos_de_canal {

using nlohmann::json;
using zerezi::ContaMensageiro;
using zerezi::MensagemMsg;
using zerezi::PedidosDeCanal;

ContaMensageiro contaDe(const std::string& id, const std::string& papel = "dono", json extras = json::object()) {
  json o = {{"id", id}, {"canal", id.substr(0, id.find(':'))}, {"papel", papel}};
  for (auto& [k, v] : extras.items()) o[k] = v;
  return ContaMensageiro(o);
}

const ContaMensageiro kWhatsapp = contaDe("whatsapp:1", "responder", {{"recursos_mensagens", {"reagir"}}});
const ContaMensageiro kSite = contaDe("site:loja");
const ContaMensageiro kSiteDaPonte = contaDe("site:cw.2.3", "dono", {{"bridge_chatwoot", true}});

class PedidosDeCanalTeste : public teste_api::BaseDaApi {
protected:
  // The body of the last request whose path ends with `fim`.
  json corpoDe(const std::string& fim) const {
    for (auto it = servico.pedidos().rbegin(); it != servico.pedidos().rend(); ++it)
      if (it->caminho.ends_with(fim)) return json::parse(it->corpo);
    ADD_FAILURE() << "no request to " << fim;
    return nullptr;
  }
  int pedidosA(const std::string& fim) const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho.ends_with(fim);
    return n;
  }
};

TEST_F(PedidosDeCanalTeste, CaminhoDaConversaCodificaSoAConversa) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"5511987654321", "/conta/whatsapp:1/conversa/5511987654321"},
      {"a b/c?d#e", "/conta/whatsapp:1/conversa/a%20b%2Fc%3Fd%23e"},
      {"-_.!~*'()", "/conta/whatsapp:1/conversa/-_.!~*'()"},
      {"ç", "/conta/whatsapp:1/conversa/%C3%A7"},
  };
  for (const auto& [conversa, esperado] : casos)
    EXPECT_EQ(PedidosDeCanal::caminhoDaConversa("whatsapp:1", conversa), esperado);
}

TEST_F(PedidosDeCanalTeste, TextoLevaSoAsOpcoesPedidas) {
  struct Caso {
    zerezi::OpcoesDoTextoDoCanal opcoes;
    json esperado;
  };
  const std::vector<Caso> casos = {
      {{}, {{"texto", "Olá"}, {"aparelho", "ap-1"}}},
      {{true, true, "wamid.9", "agente-2"},
       {{"texto", "Olá"},
        {"tag", "HUMAN_AGENT"},
        {"responde_a", "wamid.9"},
        {"pela_ia", true},
        {"sugestao", "agente-2"},
        {"aparelho", "ap-1"}}},
  };
  for (const auto& c : casos) {
    auto envio = PedidosDeCanal::enviarTexto(kWhatsapp, "5511", "Olá", "ap-1", c.opcoes);
    const MensagemMsg m = base::rodar(std::move(envio));
    EXPECT_EQ(corpoDe("/conversa/5511/texto"), c.esperado);
    EXPECT_TRUE(m.id.starts_with("wamid."));
    EXPECT_EQ(m.contaId, "whatsapp:1");
    EXPECT_EQ(m.conversaId, "5511");
    EXPECT_EQ(m.texto, "Olá");
    EXPECT_TRUE(m.minha);
    EXPECT_EQ(m.status, "sent");
  }
}

TEST_F(PedidosDeCanalTeste, EnvioSemMensagemNaRespostaFalha) {
  servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversa/5511/texto",
                    fakes::RespostaDoServico{200, R"({"ok":true,"mensagem":"sim"})"});
  auto envio = PedidosDeCanal::enviarTexto(kWhatsapp, "5511", "Olá", "ap-1");
  EXPECT_THROW(base::rodar(std::move(envio)), zerezi::ErroDeFormatoMensagens);
}

TEST_F(PedidosDeCanalTeste, AnexoVaiEmBase64EVoltaPelaMidia) {
  // A real-sized file with every byte value.
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31) & 0xff);
  PedidosDeCanal::Anexo anexo{bytes, "a legenda", "image/png", "foto.png", false};
  auto envio = PedidosDeCanal::enviarAnexo(kWhatsapp, "5511", anexo, "ap-1", true);
  const MensagemMsg m = base::rodar(std::move(envio));
  const json corpo = corpoDe("/anexo");
  EXPECT_EQ(corpo["tag"], "HUMAN_AGENT");
  EXPECT_EQ(corpo["tipo"], "image/png");
  EXPECT_EQ(corpo["nome"], "foto.png");
  EXPECT_EQ(corpo["legenda"], "a legenda");
  EXPECT_FALSE(corpo.contains("voz"));
  EXPECT_EQ(corpo["aparelho"], "ap-1");
  EXPECT_EQ(m.tipo, "image");
  ASSERT_FALSE(m.midiaId.empty());
  EXPECT_EQ(servico.midiaDasMensagens("whatsapp:1", m.midiaId), bytes);
  auto baixa = PedidosDeCanal::baixarMidia(kWhatsapp, m.midiaId);
  EXPECT_EQ(base::rodar(std::move(baixa)), bytes);

  PedidosDeCanal::Anexo voz{"OggS", "", "audio/ogg", "voz.ogg", true};
  auto nota = PedidosDeCanal::enviarAnexo(kWhatsapp, "5511", voz, "ap-1");
  const MensagemMsg n = base::rodar(std::move(nota));
  EXPECT_EQ(corpoDe("/anexo")["voz"], true);
  EXPECT_FALSE(corpoDe("/anexo").contains("tag"));
  EXPECT_TRUE(n.voz);
}

TEST_F(PedidosDeCanalTeste, ContaDaPonteRecusaAnexoSemPedir) {
  PedidosDeCanal::Anexo anexo{"x", "", "image/png", "a.png", false};
  auto envio = PedidosDeCanal::enviarAnexo(kSiteDaPonte, "12", anexo, "ap-1");
  EXPECT_EQ(textoDaFalha(std::move(envio)), "Este canal aceita mensagens de texto.");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(PedidosDeCanalTeste, ModeloLidaENovaConversa) {
  auto modelo = PedidosDeCanal::enviarModelo(kWhatsapp, "5511", "ap-1", "pt_BR", "boas_vindas", "Olá, Ana!", {"Ana"});
  const MensagemMsg m = base::rodar(std::move(modelo));
  EXPECT_EQ(corpoDe("/modelo"), json({{"nome", "boas_vindas"},
                                      {"idioma", "pt_BR"},
                                      {"variaveis", {"Ana"}},
                                      {"previa", "Olá, Ana!"},
                                      {"aparelho", "ap-1"}}));
  EXPECT_EQ(m.texto, "Olá, Ana!");

  auto lida = PedidosDeCanal::marcarLida(kWhatsapp, "5511", "wamid.7", "ap-1");
  base::rodar(std::move(lida));
  EXPECT_EQ(corpoDe("/lida"), json({{"ultima", "wamid.7"}, {"aparelho", "ap-1"}}));

  auto nova = PedidosDeCanal::novaConversa(kWhatsapp, "+55 (11) 98765-4321");
  EXPECT_EQ(base::rodar(std::move(nova)), "5511987654321");
  EXPECT_EQ(corpoDe("/conta/whatsapp:1/conversas"), json({{"numero", "+55 (11) 98765-4321"}}));

  struct Caso {
    const char* resposta;
    std::string esperado;
  };
  for (const Caso& c : {Caso{R"({"ok":true})", ""}, Caso{R"({"conversa":5511})", "5511"},
                        Caso{R"({"conversa":null})", ""}}) {
    servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversas", fakes::RespostaDoServico{200, c.resposta});
    auto outra = PedidosDeCanal::novaConversa(kWhatsapp, "1");
    EXPECT_EQ(base::rodar(std::move(outra)), c.esperado) << c.resposta;
  }
}

TEST_F(PedidosDeCanalTeste, ReacaoSoOndeOCanalPermite) {
  MensagemMsg alvo;
  alvo.contaId = "whatsapp:1";
  alvo.conversaId = "5511";
  alvo.id = "wamid.42";
  alvo.texto = "oi";
  auto reage = PedidosDeCanal::reagir(kWhatsapp, alvo, "👍", "ap-1");
  base::rodar(std::move(reage));
  EXPECT_EQ(corpoDe("/conversa/5511/reacao"), json({{"alvo", "wamid.42"}, {"emoji", "👍"}, {"aparelho", "ap-1"}}));

  // Refused before anything is sent: no feature, no reply role, another kind.
  const std::vector<ContaMensageiro> recusadas = {
      contaDe("whatsapp:1", "dono"),
      contaDe("whatsapp:1", "ver", {{"recursos_mensagens", {"reagir"}}}),
      contaDe("messenger:1", "dono", {{"recursos_mensagens", {"reagir"}}}),
  };
  servico.esquecerPedidos();
  for (const auto& c : recusadas) {
    MensagemMsg m = alvo;
    m.contaId = c.id();
    auto r = PedidosDeCanal::reagir(c, m, "👍", "ap-1");
    EXPECT_EQ(textoDaFalha(std::move(r)), "Reação indisponível.") << c.id() << " " << c.papel();
  }
  EXPECT_TRUE(servico.pedidos().empty());

  // An answer without "ok": true.
  servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversa/5511/reacao",
                    fakes::RespostaDoServico{200, R"({"ok":false})"});
  auto semOk = PedidosDeCanal::reagir(kWhatsapp, alvo, "👍", "ap-1");
  EXPECT_EQ(textoDaFalha(std::move(semOk)), "Reação indisponível.");
}

TEST_F(PedidosDeCanalTeste, ModelosDaConta) {
  servico.modelosNasMensagens("whatsapp:1", R"([
      {"nome":"boas_vindas","idioma":"pt_BR","status":"APPROVED","texto":"Olá {{1}}"},
      {"nome":"promo","idioma":"pt_BR","status":"PENDING"},
      "não é objeto"])",
                              "Modelos novos levam até 24 h.");
  auto aprovados = PedidosDeCanal::modelos(kWhatsapp);
  const auto m = base::rodar(std::move(aprovados));
  EXPECT_EQ(m.aviso, "Modelos novos levam até 24 h.");
  ASSERT_EQ(m.modelos.size(), 1u);
  EXPECT_EQ(m.modelos[0].json()["nome"], "boas_vindas");

  auto todos = PedidosDeCanal::modelosTodos(kWhatsapp);
  const auto lista = base::rodar(std::move(todos));
  ASSERT_EQ(lista.size(), 2u) << "the list element that is no object is skipped";
  EXPECT_EQ(lista[1].nome(), "promo");
  EXPECT_EQ(fakes::camposDaConsulta(servico.pedidos().back().consulta).at("todos"), "1");

  auto cria = PedidosDeCanal::criarModelo(
      kWhatsapp, zerezi::ValorJson(nlohmann::ordered_json{{"nome", "aviso de entrega"}, {"idioma", "pt_BR"},
                                                          {"categoria", "UTILITY"}}));
  const zerezi::ModeloDeMensagem criado = base::rodar(std::move(cria));
  EXPECT_EQ(criado.nome(), "aviso de entrega");
  EXPECT_EQ(criado.categoria(), "UTILITY");
  EXPECT_EQ(criado.estado(), "PENDING");
  EXPECT_TRUE(criado.json().contains("id")) << "the answer's keys are laid over the given object";

  auto apaga = PedidosDeCanal::apagarModelo(kWhatsapp, "aviso de entrega");
  base::rodar(std::move(apaga));
  EXPECT_EQ(servico.pedidos().back().metodo, "DELETE");
  EXPECT_EQ(servico.pedidos().back().caminho, "/zu/mensagens/conta/whatsapp:1/modelos/aviso de entrega");
  auto denovo = PedidosDeCanal::apagarModelo(kWhatsapp, "aviso de entrega");
  EXPECT_EQ(textoDaFalha(std::move(denovo)), "Modelo não encontrado.");
}

class EncaminharTeste : public PedidosDeCanalTeste {
protected:
  static std::int64_t agora() { return static_cast<std::int64_t>(std::time(nullptr)); }

  zerezi::ConversaMsg conversaDe(const std::string& conta, const std::string& id, std::int64_t entradaHa) {
    zerezi::ConversaMsg c;
    c.contaId = conta;
    c.id = id;
    c.ultimaEntradaEm = entradaHa < 0 ? 0 : agora() - entradaHa;
    return c;
  }
  MensagemMsg mensagem(std::string tipo = "text") {
    MensagemMsg m;
    m.contaId = "whatsapp:1";
    m.conversaId = "5511";
    m.id = "wamid.1";
    m.tipo = std::move(tipo);
    m.texto = "segue";
    return m;
  }
  base::Tarefa<MensagemMsg> encaminhar(const ContaMensageiro& destino, zerezi::ConversaMsg conversa, MensagemMsg m,
                                       std::function<bool()> valida = [] { return true; }) {
    return PedidosDeCanal::encaminhar(zerezi::Mensageiros::de(destino.canal()), kWhatsapp, std::move(m), destino,
                                      std::move(conversa), std::move(valida), "ap-1");
  }
};

TEST_F(EncaminharTeste, TextoPelaJanelaDoDestino) {
  const auto whatsapp2 = contaDe("whatsapp:2");
  // 25 hours after the customer's last message the window is closed.
  auto fechada = encaminhar(whatsapp2, conversaDe("whatsapp:2", "5522", 25 * 3600), mensagem());
  EXPECT_EQ(textoDaFalha(std::move(fechada)), "A janela de resposta deste contato está fechada.");
  EXPECT_TRUE(servico.pedidos().empty());

  auto aberta = encaminhar(whatsapp2, conversaDe("whatsapp:2", "5522", 3600), mensagem());
  EXPECT_EQ(base::rodar(std::move(aberta)).conversaId, "5522");
  EXPECT_EQ(corpoDe("/conversa/5522/texto"), json({{"texto", "segue"}, {"aparelho", "ap-1"}}));

  // The website chat has no window.
  auto site = encaminhar(kSite, conversaDe("site:loja", "v1", -1), mensagem());
  EXPECT_EQ(base::rodar(std::move(site)).contaId, "site:loja");
}

TEST_F(EncaminharTeste, RecusasAntesDeQualquerPedido) {
  auto semDireito = contaDe("whatsapp:2", "ver");
  MensagemMsg deOutraConta = mensagem();
  deOutraConta.contaId = "whatsapp:9";
  MensagemMsg figurinha = mensagem("sticker");
  figurinha.midiaId = "m1";
  figurinha.midiaMime = "image/webp";
  MensagemMsg semMime = mensagem("document");
  semMime.midiaId = "m1";
  MensagemMsg interna = mensagem();
  interna.interna = true;
  struct Caso {
    const char* nome;
    ContaMensageiro destino;
    zerezi::ConversaMsg conversa;
    MensagemMsg m;
    bool valida;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {"caller no longer valid", kSite, conversaDe("site:loja", "v1", -1), mensagem(), false,
       "A conta mudou. Abra a conversa novamente."},
      {"message of another account", kSite, conversaDe("site:loja", "v1", -1), deOutraConta, true,
       "Encaminhamento indisponível."},
      {"no reply role at the destination", semDireito, conversaDe("whatsapp:2", "5", 60), mensagem(), true,
       "Encaminhamento indisponível."},
      {"conversation of another account", kSite, conversaDe("site:outra", "v1", -1), mensagem(), true,
       "Encaminhamento indisponível."},
      {"a sticker", kSite, conversaDe("site:loja", "v1", -1), figurinha, true, "Encaminhamento indisponível."},
      {"an internal note", kSite, conversaDe("site:loja", "v1", -1), interna, true, "Encaminhamento indisponível."},
      {"nothing forwards on Telegram", contaDe("telegram:1"), conversaDe("telegram:1", "7", -1), mensagem(), true,
       "Encaminhamento indisponível."},
      {"media without a type", kSite, conversaDe("site:loja", "v1", -1), semMime, true,
       "Tipo de mídia indisponível."},
  };
  for (const auto& c : casos) {
    const bool valida = c.valida;
    auto t = encaminhar(c.destino, c.conversa, c.m, [valida] { return valida; });
    EXPECT_EQ(textoDaFalha(std::move(t)), c.esperado) << c.nome;
  }
  EXPECT_TRUE(servico.pedidos().empty());

  // The destination's kind must be the kind asked to forward.
  auto outroTipo = PedidosDeCanal::encaminhar(zerezi::Mensageiros::de("site"), kWhatsapp, mensagem(),
                                              contaDe("whatsapp:2"), conversaDe("whatsapp:2", "5", 60),
                                              [] { return true; }, "ap-1");
  EXPECT_EQ(textoDaFalha(std::move(outroTipo)), "Encaminhamento indisponível.");
}

TEST_F(EncaminharTeste, MidiaBaixadaDaOrigemEEnviadaAoDestino) {
  servico.midiaNasMensagens("whatsapp:1", "m-doc", "%PDF-1.7 conteudo");
  MensagemMsg doc = mensagem("document");
  doc.midiaId = "m-doc";
  doc.midiaMime = "application/pdf";
  auto t = encaminhar(kSite, conversaDe("site:loja", "v1", -1), doc);
  const MensagemMsg enviada = base::rodar(std::move(t));
  const json corpo = corpoDe("/conversa/v1/anexo");
  EXPECT_EQ(corpo["nome"], "arquivo") << "a document without a name";
  EXPECT_EQ(corpo["tipo"], "application/pdf");
  EXPECT_EQ(corpo["legenda"], "segue");
  EXPECT_EQ(servico.midiaDasMensagens("site:loja", enviada.midiaId), "%PDF-1.7 conteudo");

  // The caller's session ends during the download: nothing is sent.
  servico.esquecerPedidos();
  int perguntas = 0;
  auto tarde = encaminhar(kSite, conversaDe("site:loja", "v1", -1), doc, [&perguntas] { return ++perguntas < 2; });
  EXPECT_EQ(textoDaFalha(std::move(tarde)), "A conta mudou. Abra a conversa novamente.");
  EXPECT_EQ(pedidosA("/midia"), 1);
  EXPECT_EQ(pedidosA("/anexo"), 0);

  // A bridged website chat takes text only, forwarded or not.
  auto ponte = encaminhar(kSiteDaPonte, conversaDe("site:cw.2.3", "12", -1), doc);
  EXPECT_EQ(textoDaFalha(std::move(ponte)), "Este canal aceita mensagens de texto.");
  EXPECT_EQ(pedidosA("/anexo"), 0);
}

} // namespace teste_pedidos_de_canal
