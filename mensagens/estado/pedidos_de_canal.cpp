#include "mensagens/estado/pedidos_de_canal.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/modelos_de_mensagem.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::json;

namespace pedidos_de_canal_detalhe {

std::string caminhoDaConta(const ContaMensageiro& conta) { return "/conta/" + conta.id(); }

// The message a send answered; an answer without one is malformed.
MensagemMsg mensagemDaResposta(const json& resposta) {
  auto it = resposta.find("mensagem");
  if (it == resposta.end() || !it->is_object()) throw ErroDeFormatoMensagens("envio_sem_mensagem");
  return MensagemMsg::deEvento(*it);
}

// A JSON value as text: strings as they are, numbers by their integer part.
std::string comoTexto(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
  if (v.is_number_float()) return std::to_string(static_cast<std::int64_t>(v.get<double>()));
  return {};
}

std::string base64(std::string_view bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = b ? b : "";
  g_free(b);
  return r;
}

[[noreturn]] void recusar(const char* texto) { throw ErroDeEstadoMensagens(t(texto)); }

} // namespace pedidos_de_canal_detalhe

namespace pdc = pedidos_de_canal_detalhe;

std::string PedidosDeCanal::caminhoDaConversa(std::string_view conta, std::string_view conversa) {
  return "/conta/" + std::string(conta) + "/conversa/" + componenteDaUriMensagens(conversa);
}

base::Tarefa<MensagemMsg> PedidosDeCanal::enviarTexto(ContaMensageiro conta, std::string conversa, std::string texto,
                                                      std::string aparelho, OpcoesDoTexto opcoes) {
  if (caixaSiteChatwoot(conta)) {
    auto envio = EnvioSiteChatwoot::enviarTexto(conta, std::move(conversa), std::move(texto), std::move(aparelho),
                                                opcoes.pelaIa, std::move(opcoes.respondeA),
                                                std::move(opcoes.sugestao));
    co_return co_await std::move(envio);
  }
  json corpo = {{"texto", std::move(texto)}};
  if (opcoes.atendimentoHumano) corpo["tag"] = "HUMAN_AGENT";
  if (!opcoes.respondeA.empty()) corpo["responde_a"] = std::move(opcoes.respondeA);
  if (opcoes.pelaIa) corpo["pela_ia"] = true;
  if (!opcoes.sugestao.empty()) corpo["sugestao"] = std::move(opcoes.sugestao);
  corpo["aparelho"] = std::move(aparelho);
  auto pedido = MensagensApi::pedir("POST", caminhoDaConversa(conta.id(), conversa) + "/texto", std::move(corpo));
  const json r = co_await std::move(pedido);
  co_return pdc::mensagemDaResposta(r);
}

base::Tarefa<MensagemMsg> PedidosDeCanal::enviarAnexo(ContaMensageiro conta, std::string conversa, Anexo anexo,
                                                      std::string aparelho, bool atendimentoHumano) {
  if (caixaSiteChatwoot(conta))
    throw ErroDeEstadoMensagens(textoEnvioSite("Este canal aceita mensagens de texto."));
  json corpo = json::object();
  if (atendimentoHumano) corpo["tag"] = "HUMAN_AGENT";
  corpo["dados"] = pdc::base64(anexo.bytes);
  // The bytes are in the body now; a large file is not kept twice.
  std::string().swap(anexo.bytes);
  corpo["tipo"] = std::move(anexo.mime);
  corpo["nome"] = std::move(anexo.nome);
  corpo["legenda"] = std::move(anexo.legenda);
  if (anexo.voz) corpo["voz"] = true;
  corpo["aparelho"] = std::move(aparelho);
  auto pedido = MensagensApi::pedir("POST", caminhoDaConversa(conta.id(), conversa) + "/anexo", std::move(corpo),
                                    prazoDoAnexo);
  const json r = co_await std::move(pedido);
  co_return pdc::mensagemDaResposta(r);
}

base::Tarefa<MensagemMsg> PedidosDeCanal::enviarModelo(ContaMensageiro conta, std::string conversa,
                                                       std::string aparelho, std::string idioma, std::string nome,
                                                       std::string previa, std::vector<std::string> variaveis) {
  json corpo = {{"nome", std::move(nome)},
                {"idioma", std::move(idioma)},
                {"variaveis", std::move(variaveis)},
                {"previa", std::move(previa)},
                {"aparelho", std::move(aparelho)}};
  auto pedido = MensagensApi::pedir("POST", caminhoDaConversa(conta.id(), conversa) + "/modelo", std::move(corpo));
  const json r = co_await std::move(pedido);
  co_return pdc::mensagemDaResposta(r);
}

base::Tarefa<void> PedidosDeCanal::marcarLida(ContaMensageiro conta, std::string conversa, std::string ultima,
                                              std::string aparelho) {
  json corpo = {{"ultima", std::move(ultima)}, {"aparelho", std::move(aparelho)}};
  auto pedido = MensagensApi::pedir("POST", caminhoDaConversa(conta.id(), conversa) + "/lida", std::move(corpo));
  co_await std::move(pedido);
}

base::Tarefa<std::string> PedidosDeCanal::novaConversa(ContaMensageiro conta, std::string numero) {
  json corpo = {{"numero", std::move(numero)}};
  auto pedido = MensagensApi::pedir("POST", pdc::caminhoDaConta(conta) + "/conversas", std::move(corpo));
  const json r = co_await std::move(pedido);
  auto it = r.find("conversa");
  co_return it == r.end() ? std::string() : pdc::comoTexto(*it);
}

base::Tarefa<void> PedidosDeCanal::reagir(ContaMensageiro conta, MensagemMsg mensagem, std::string emoji,
                                          std::string aparelho) {
  if (!Mensageiros::de(conta.canal())->podeReagir(conta, mensagem)) pdc::recusar("Reação indisponível.");
  json corpo = {{"alvo", mensagem.id}, {"emoji", std::move(emoji)}, {"aparelho", std::move(aparelho)}};
  auto pedido = MensagensApi::pedir("POST", caminhoDaConversa(mensagem.contaId, mensagem.conversaId) + "/reacao",
                                    std::move(corpo));
  const json r = co_await std::move(pedido);
  auto ok = r.find("ok");
  if (ok == r.end() || !ok->is_boolean() || !ok->get<bool>()) pdc::recusar("Reação indisponível.");
}

base::Tarefa<PedidosDeCanal::ModelosDaConta> PedidosDeCanal::modelos(ContaMensageiro conta) {
  auto pedido = MensagensApi::pedir("GET", pdc::caminhoDaConta(conta) + "/modelos");
  const json r = co_await std::move(pedido);
  ModelosDaConta m;
  if (auto a = r.find("aviso"); a != r.end() && a->is_string()) m.aviso = a->get<std::string>();
  if (auto l = r.find("modelos"); l != r.end() && l->is_array())
    for (const auto& o : *l)
      if (o.is_object()) m.modelos.emplace_back(nlohmann::ordered_json(o));
  co_return m;
}

base::Tarefa<std::vector<ModeloDeMensagem>> PedidosDeCanal::modelosTodos(ContaMensageiro conta) {
  auto pedido = MensagensApi::pedir("GET", pdc::caminhoDaConta(conta) + "/modelos", json(nullptr), MensagensApi::prazoPadrao,
                                    Consulta{{"todos", "1"}});
  const json r = co_await std::move(pedido);
  std::vector<ModeloDeMensagem> lista;
  if (auto l = r.find("modelos"); l != r.end() && l->is_array())
    for (const auto& o : *l)
      if (o.is_object()) lista.emplace_back(o);
  co_return lista;
}

base::Tarefa<ModeloDeMensagem> PedidosDeCanal::criarModelo(ContaMensageiro conta, ValorJson modelo) {
  json objeto = json(modelo.json());
  if (!objeto.is_object()) throw std::invalid_argument("modelo_invalido");
  auto pedido = MensagensApi::pedir("POST", pdc::caminhoDaConta(conta) + "/modelos", objeto, prazoDoModeloNovo);
  const json r = co_await std::move(pedido);
  for (const auto& [k, v] : r.items()) objeto[k] = v;
  co_return ModeloDeMensagem(objeto);
}

base::Tarefa<void> PedidosDeCanal::apagarModelo(ContaMensageiro conta, std::string nome) {
  auto pedido =
      MensagensApi::pedir("DELETE", pdc::caminhoDaConta(conta) + "/modelos/" + componenteDaUriMensagens(nome));
  co_await std::move(pedido);
}

base::Tarefa<std::string> PedidosDeCanal::baixarMidia(ContaMensageiro conta, std::string midia) {
  auto baixa = MensagensApi::baixarMidia(conta.id(), std::move(midia));
  co_return co_await std::move(baixa);
}

base::Tarefa<MensagemMsg> PedidosDeCanal::encaminhar(std::shared_ptr<const Mensageiro> tipo, ContaMensageiro origem,
                                                     MensagemMsg mensagem, ContaMensageiro destino,
                                                     ConversaMsg conversa, std::function<bool()> valida,
                                                     std::string aparelho) {
  if (!tipo) pdc::recusar("Encaminhamento indisponível.");
  const bool janela24h = tipo->temJanela24h();
  const std::string canal = tipo->canal();
  if (!valida || !valida()) pdc::recusar("A conta mudou. Abra a conversa novamente.");
  const bool permitido = origem.id() == mensagem.contaId && origem.possoResponder() && destino.possoResponder() &&
                         destino.id() == conversa.contaId && tipo->podeEncaminhar(mensagem) &&
                         destino.canal() == canal;
  if (!permitido) pdc::recusar("Encaminhamento indisponível.");
  if (janela24h && conversa.janelaS() == 0) pdc::recusar("A janela de resposta deste contato está fechada.");
  if (mensagem.midiaId.empty()) {
    auto envio = enviarTexto(destino, conversa.id, mensagem.texto, aparelho);
    co_return co_await std::move(envio);
  }
  if (mensagem.midiaMime.empty()) pdc::recusar("Tipo de mídia indisponível.");
  // The refusal of a bridged destination comes before the download.
  if (caixaSiteChatwoot(destino)) throw ErroDeEstadoMensagens(textoEnvioSite("Este canal aceita mensagens de texto."));
  auto baixa = baixarMidia(origem, mensagem.midiaId);
  std::string bytes = co_await std::move(baixa);
  if (!valida()) pdc::recusar("A conta mudou. Abra a conversa novamente.");
  Anexo anexo{std::move(bytes), mensagem.texto, mensagem.midiaMime,
              mensagem.midiaNome.empty() ? std::string("arquivo") : mensagem.midiaNome, mensagem.voz};
  auto envio = enviarAnexo(destino, conversa.id, std::move(anexo), aparelho);
  co_return co_await std::move(envio);
}

} // namespace zerezi
