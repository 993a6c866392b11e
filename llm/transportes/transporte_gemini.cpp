#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/raciocinio_provedor.hpp"
#include "llm/transportes/transporte_gemini_privado.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

GeminiTransport::GeminiTransport(std::string versao) : versao_(std::move(versao)) {}

std::string GeminiTransport::_base(const ProviderProfile& profile) { return transporte::semBarrasNoFim(profile.baseUrl); }

base::Tarefa<std::vector<std::string>> GeminiTransport::models(std::string apiKey, ProviderProfile& profile) {
  // Only the first page is read.
  const std::string endereco = _base(profile) + "/models?pageSize=200";
  auto pedido = transporte::pedirTexto("GET", endereco, {{"x-goog-api-key", apiKey}});
  transporte::RespostaHttp r = co_await std::move(pedido);
  if (r.status > 399) {
    throw LlmException(zerezi::humanError(r.status, r.corpo, transporte::provedorDoPerfil(profile)), {.status = r.status});
  }

  const auto corpo = nlohmann::json::parse(r.corpo);
  std::vector<std::string> ids;
  const auto& objeto = corpo.get_ref<const nlohmann::json::object_t&>();
  if (auto it = objeto.find("models"); it != objeto.end() && !it->second.is_null()) {
    for (const auto& m : it->second.get_ref<const nlohmann::json::array_t&>()) {
      if (auto metodos = m.find("supportedGenerationMethods"); metodos != m.end() && !metodos->is_null()) {
        const auto& lista = metodos->get_ref<const nlohmann::json::array_t&>();
        if (std::find(lista.begin(), lista.end(), nlohmann::json("generateContent")) == lista.end()) continue;
      }
      auto nome = m.find("name");
      if (nome == m.end() || nome->is_null()) continue;
      std::string texto = nome->is_string() ? nome->get<std::string>() : nome->dump();
      if (texto.starts_with("models/")) texto.erase(0, 7);
      if (!texto.empty()) ids.push_back(std::move(texto));
    }
  }
  std::sort(ids.begin(), ids.end());
  co_return ids;
}

namespace {

using transporte::ojson;

ojson dadosEmLinha(const std::string& mime, const std::string& base64) {
  return {{"inline_data", {{"mime_type", mime}, {"data", base64}}}};
}

} // namespace

ojson GeminiTransport::_conteudos(const std::vector<OutMessage>& messages) {
  const auto viajam = transporte::resultadosComImagemQueViajam(messages);
  ojson saida = ojson::array();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const OutMessage& m = messages[i];
    ojson partes = ojson::array();
    if (m.role == "tool") {
      for (std::size_t j = 0; j < m.respostas.size(); ++j) {
        const RespostaFerramenta& r = m.respostas[j];
        std::string resultado = r.texto;
        if (!r.imagens.empty() && !viajam.contains({i, j})) resultado += std::string("\n") + transporte::kNotaImagemOmitida;
        partes.push_back({{"functionResponse", {{"name", r.nome}, {"response", {{"ok", r.ok}, {"resultado", resultado}}}}}});
      }
      for (std::size_t j = 0; j < m.respostas.size(); ++j) {
        if (!viajam.contains({i, j})) continue;
        for (const auto& img : m.respostas[j].imagens) partes.push_back(dadosEmLinha(img.mime, img.base64));
      }
      saida.push_back({{"role", "user"}, {"parts", std::move(partes)}});
      continue;
    }
    // Documents are not sent to this provider.
    if (!m.content.empty()) partes.push_back({{"text", m.content}});
    for (const auto& img : m.images) partes.push_back(dadosEmLinha(img.mime, img.base64));
    for (const auto& p : m.pedidos) partes.push_back({{"functionCall", {{"name", p.nome}, {"args", p.argumentos.json()}}}});
    saida.push_back({{"role", m.role == "assistant" ? "model" : "user"}, {"parts", std::move(partes)}});
  }
  return saida;
}

namespace transporte {

std::string enderecoDoChatGemini(const ProviderProfile& profile, std::string_view model) {
  if (model.starts_with("models/")) model.remove_prefix(7);
  return GeminiTransport::_base(profile) + "/models/" + std::string(model) + ":streamGenerateContent?alt=sse";
}

ojson corpoDoChatGemini(const std::vector<OutMessage>& messages, const std::string& model, const ChatOptions& options,
                        const PedidoDeChat& pedido) {
  ojson corpo = {{"contents", GeminiTransport::_conteudos(messages)}};
  if (!pedido.ferramentas.empty()) {
    ojson declaracoes = ojson::array();
    for (const auto& f : pedido.ferramentas) {
      declaracoes.push_back({{"name", f.nome}, {"description", f.descricao}, {"parameters", f.esquema.json()}});
    }
    corpo["tools"] = ojson::array({{{"functionDeclarations", std::move(declaracoes)}}});
  }
  if (pedido.system && !base::aparar(*pedido.system).empty()) {
    corpo["system_instruction"] = {{"parts", ojson::array({{{"text", *pedido.system}}})}};
  }
  // An empty level is not "auto" here: it sends an empty configuration.
  if (pedido.temperature || !options.thinkingAuto()) {
    ojson config = ojson::object();
    if (pedido.temperature) config["temperature"] = *pedido.temperature;
    if (auto pensamento = raciocinio_provedor::raciocinioGemini(model, options.thinking)) {
      config["thinkingConfig"] = pensamento->json();
    }
    corpo["generationConfig"] = std::move(config);
  }
  return corpo;
}

void LeitorDoFluxoGemini::linha(std::string_view linha, std::vector<LlmEvent>& eventos) {
  const std::string_view dado = dadoDaLinha(linha);
  if (dado.empty() || dado == "[DONE]") return;
  const ojson chunk = campo::deFora<ojson>(dado);
  if (!chunk.is_object()) return;
  if (membroPresente(chunk, "error")) throw LlmException(humanError(200, codificar(chunk), provedor_));
  if (const ojson* u = membroDoTipo(chunk, "usageMetadata", ojson::value_t::object)) usage_ = *u;
  const ojson* candidatos = membroDoTipo(chunk, "candidates", ojson::value_t::array);
  if (!candidatos) return;
  for (const auto& c : *candidatos) {
    const ojson* conteudo = membroDoTipo(c, "content", ojson::value_t::object);
    const ojson* partes = conteudo ? membroDoTipo(*conteudo, "parts", ojson::value_t::array) : nullptr;
    if (!partes) continue;
    for (const auto& p : *partes) {
      if (!p.is_object()) continue;
      const ojson* texto = membroDoTipo(p, "text", ojson::value_t::string);
      if (texto && !texto->get_ref<const std::string&>().empty()) {
        const ojson* pensamento = membroDoTipo(p, "thought", ojson::value_t::boolean);
        if (pensamento && pensamento->get<bool>()) {
          eventos.push_back(LlmEvent::raciocinio(texto->get<std::string>()));
        } else {
          eventos.push_back(LlmEvent::delta(texto->get<std::string>()));
        }
      }
      const ojson* chamada = membroDoTipo(p, "functionCall", ojson::value_t::object);
      if (!chamada) chamada = membroDoTipo(p, "function_call", ojson::value_t::object);
      if (!chamada) continue;
      std::string nome = campo::formaDeTexto(*chamada, "name");
      if (nome.empty()) continue;
      PedidoFerramenta pedido;
      // The provider gives no call ids; the position in the answer tells calls apart.
      pedido.id = nome + "_" + std::to_string(pedidos_.size());
      pedido.nome = std::move(nome);
      if (const ojson* args = membroDoTipo(*chamada, "args", ojson::value_t::object)) pedido.argumentos = ValorJson(*args);
      pedidos_.push_back(std::move(pedido));
    }
  }
}

void LeitorDoFluxoGemini::terminar(std::vector<LlmEvent>& eventos) {
  if (!pedidos_.empty()) eventos.push_back(LlmEvent::ferramentas(std::move(pedidos_)));
  pedidos_.clear();
  std::optional<ValorJson> usage;
  if (usage_) usage = ValorJson(std::move(*usage_));
  eventos.push_back(LlmEvent::done(std::move(usage)));
}

} // namespace transporte

namespace {

// Takes everything by value: the stream may outlive the transport object.
base::Fluxo<LlmEvent> conversarGemini(std::string versao, std::string apiKey, std::vector<OutMessage> messages,
                                      std::string model, ChatOptions options, ProviderProfile profile,
                                      PedidoDeChat pedido) {
  const std::string provedor = transporte::provedorDoPerfil(profile);
  ojson corpo = transporte::corpoDoChatGemini(messages, model, options, pedido);
  messages.clear();
  CabecalhosDoProvedor cabecalhos{{"Content-Type", "application/json"},
                                  {"x-goog-api-key", apiKey},
                                  {"Accept", "text/event-stream"},
                                  {"User-Agent", "ChatZereziIA/" + versao}};
  auto eventos = transporte::eventosDoChat<transporte::LeitorDoFluxoGemini>(
      std::move(corpo), transporte::enderecoDoChatGemini(profile, model), std::move(cabecalhos), std::move(options),
      provedor);
  while (auto e = co_await eventos.proximo()) co_yield std::move(*e);
}

} // namespace

base::Fluxo<LlmEvent> GeminiTransport::chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                                            ChatOptions options, ProviderProfile profile, PedidoDeChat pedido) {
  return conversarGemini(versao_, std::move(apiKey), std::move(messages), std::move(model), std::move(options),
                         std::move(profile), std::move(pedido));
}

} // namespace zerezi
