#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/raciocinio_provedor.hpp"
#include "llm/transportes/transporte_anthropic_privado.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {
constexpr std::string_view kPrefixoOAuth = "sk-ant-oat";
}

AnthropicTransport::AnthropicTransport(std::string versao) : versao_(std::move(versao)) {}

bool AnthropicTransport::porConta(const std::string& key) { return key.starts_with(kPrefixoOAuth); }

CabecalhosDoProvedor AnthropicTransport::_headers(const std::string& key, bool sse) const {
  CabecalhosDoProvedor h;
  h.emplace_back("Content-Type", "application/json");
  if (porConta(key)) {
    h.emplace_back("Authorization", "Bearer " + key);
    h.emplace_back("anthropic-beta", "oauth-2025-04-20");
  } else {
    h.emplace_back("x-api-key", key);
  }
  h.emplace_back("anthropic-version", "2023-06-01");
  if (sse) h.emplace_back("Accept", "text/event-stream");
  h.emplace_back("User-Agent", "ChatZereziIA/" + versao_);
  return h;
}

base::Tarefa<std::vector<std::string>> AnthropicTransport::models(std::string apiKey, ProviderProfile& profile) {
  // Only the first page is read.
  const std::string endereco = OpenAiCompat::_url(profile, "/models?limit=100");
  auto pedido = transporte::pedirTexto("GET", endereco, _headers(apiKey));
  transporte::RespostaHttp r = co_await std::move(pedido);
  if (r.status > 399) {
    throw LlmException(zerezi::humanError(r.status, r.corpo, transporte::provedorDoPerfil(profile)), {.status = r.status});
  }

  const auto corpo = nlohmann::json::parse(r.corpo);
  std::vector<std::string> ids;
  const auto& objeto = corpo.get_ref<const nlohmann::json::object_t&>();
  if (auto it = objeto.find("data"); it != objeto.end() && !it->second.is_null()) {
    for (const auto& e : it->second.get_ref<const nlohmann::json::array_t&>()) {
      const auto& id = e.at("id");
      std::string texto = id.is_string() ? id.get<std::string>() : id.dump();
      if (!texto.empty()) ids.push_back(std::move(texto));
    }
  }
  std::sort(ids.begin(), ids.end());
  co_return ids;
}

bool AnthropicTransport::aceitaDocumento(std::string_view model) {
  const std::string id = base::minusculasAscii(model);
  for (const char* prefixo : {"claude-2", "claude-instant", "claude-3-opus", "claude-3-haiku", "claude-3-sonnet",
                              "claude-3-5-sonnet-2024062"}) {
    if (id.starts_with(prefixo)) return false;
  }
  return true;
}

namespace {

using transporte::ojson;

ojson blocoDeImagem(const std::string& mime, const std::string& base64) {
  return {{"type", "image"}, {"source", {{"type", "base64"}, {"media_type", mime}, {"data", base64}}}};
}

} // namespace

ojson AnthropicTransport::_mensagens(const std::vector<OutMessage>& messages) {
  const auto viajam = transporte::resultadosComImagemQueViajam(messages);
  ojson saida = ojson::array();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const OutMessage& m = messages[i];
    ojson blocos = ojson::array();
    if (m.role == "tool") {
      for (std::size_t j = 0; j < m.respostas.size(); ++j) {
        const RespostaFerramenta& r = m.respostas[j];
        ojson bloco = {{"type", "tool_result"}, {"tool_use_id", r.id}};
        if (r.imagens.empty()) {
          bloco["content"] = r.texto;
        } else if (!viajam.contains({i, j})) {
          bloco["content"] = r.texto + "\n" + transporte::kNotaImagemOmitida;
        } else {
          ojson partes = ojson::array({{{"type", "text"}, {"text", r.texto}}});
          for (const auto& img : r.imagens) partes.push_back(blocoDeImagem(img.mime, img.base64));
          bloco["content"] = std::move(partes);
        }
        if (!r.ok) bloco["is_error"] = true;
        blocos.push_back(std::move(bloco));
      }
      saida.push_back({{"role", "user"}, {"content", std::move(blocos)}});
      continue;
    }
    // Thinking blocks go back as they came, ahead of the tool uses they led to.
    for (const auto& b : m.blocos) blocos.push_back(b.json());
    for (const auto& d : m.documentos) {
      blocos.push_back({{"type", "document"},
                        {"source", {{"type", "base64"}, {"media_type", d.mime}, {"data", d.base64}}},
                        {"title", d.nome}});
    }
    for (const auto& img : m.images) blocos.push_back(blocoDeImagem(img.mime, img.base64));
    if (!m.content.empty()) blocos.push_back({{"type", "text"}, {"text", m.content}});
    for (const auto& p : m.pedidos) {
      blocos.push_back({{"type", "tool_use"}, {"id", p.id}, {"name", p.nome}, {"input", p.argumentos.json()}});
    }
    saida.push_back({{"role", m.role == "assistant" ? "assistant" : "user"}, {"content", std::move(blocos)}});
  }
  return saida;
}

namespace transporte {

ojson corpoDoChatAnthropic(const std::vector<OutMessage>& messages, const std::string& model,
                           const ChatOptions& options, const PedidoDeChat& pedido) {
  const auto r = raciocinio_provedor::raciocinioAnthropic(model, options.thinking);
  ojson corpo = {{"model", model}, {"max_tokens", r.maxTokens}, {"stream", true}};
  if (pedido.system && !base::aparar(*pedido.system).empty()) corpo["system"] = *pedido.system;
  if (pedido.temperature && r.temperatura) corpo["temperature"] = *pedido.temperature;
  corpo.update(r.extras.json());
  if (!pedido.ferramentas.empty()) {
    ojson tools = ojson::array();
    for (const auto& f : pedido.ferramentas) {
      tools.push_back({{"name", f.nome}, {"description", f.descricao}, {"input_schema", f.esquema.json()}});
    }
    corpo["tools"] = std::move(tools);
  }
  corpo["messages"] = AnthropicTransport::_mensagens(messages);
  return corpo;
}

void LeitorDoFluxoAnthropic::linha(std::string_view linha, std::vector<LlmEvent>& eventos) {
  if (acabou_) return;
  const std::string_view dado = dadoDaLinha(linha);
  if (dado.empty()) return;
  const ojson ev = campo::deFora<ojson>(dado);
  if (!ev.is_object()) return;
  const std::int64_t indice = campo::inteiro(ev, "index").value_or(0);
  const std::string tipo = campo::formaDeTexto(ev, "type");

  if (tipo == "content_block_start") {
    const ojson* bloco = membroDoTipo(ev, "content_block", ojson::value_t::object);
    if (!bloco) return;
    const std::string t = campo::formaDeTexto(*bloco, "type");
    if (t == "tool_use") {
      montador_.pedaco(indice, {.id = campo::formaDeTexto(*bloco, "id"), .nome = campo::formaDeTexto(*bloco, "name")});
    } else if (t == "thinking") {
      pensamentos_[indice] = {{"type", "thinking"}, {"thinking", ""}, {"signature", ""}};
    } else if (t == "redacted_thinking") {
      pensamentos_[indice] = {{"type", "redacted_thinking"}, {"data", campo::formaDeTexto(*bloco, "data")}};
    }
  } else if (tipo == "content_block_delta") {
    const ojson* delta = membroDoTipo(ev, "delta", ojson::value_t::object);
    if (!delta) return;
    const std::string t = campo::formaDeTexto(*delta, "type");
    auto guardado = pensamentos_.find(indice);
    auto acrescentar = [&](const char* campo, const std::string& texto) {
      if (guardado == pensamentos_.end() || !guardado->second.contains(campo)) return;
      ojson& alvo = guardado->second[campo];
      if (alvo.is_string()) alvo.get_ref<std::string&>() += texto;
    };
    if (t == "thinking_delta") {
      if (const ojson* p = membroDoTipo(*delta, "thinking", ojson::value_t::string)) {
        acrescentar("thinking", p->get<std::string>());
        eventos.push_back(LlmEvent::raciocinio(p->get<std::string>()));
      }
    } else if (t == "signature_delta") {
      if (const ojson* a = membroDoTipo(*delta, "signature", ojson::value_t::string)) {
        acrescentar("signature", a->get<std::string>());
      }
    } else if (t == "input_json_delta") {
      if (const ojson* j = membroDoTipo(*delta, "partial_json", ojson::value_t::string)) {
        montador_.pedaco(indice, {.argumentos = j->get<std::string>()});
      }
    } else if (const ojson* texto = membroDoTipo(*delta, "text", ojson::value_t::string)) {
      eventos.push_back(LlmEvent::delta(texto->get<std::string>()));
    }
  } else if (tipo == "message_delta") {
    if (const ojson* u = membroDoTipo(ev, "usage", ojson::value_t::object)) usage_ = *u;
  } else if (tipo == "error") {
    throw LlmException(humanError(200, codificar(ev), provedor_));
  } else if (tipo == "message_stop") {
    acabou_ = true;
  }
}

void LeitorDoFluxoAnthropic::terminar(std::vector<LlmEvent>& eventos) {
  auto chamadas = montador_.fechar();
  if (!chamadas.empty()) {
    std::vector<ValorJson> blocos;
    for (auto& [indice, bloco] : pensamentos_) blocos.emplace_back(std::move(bloco));
    eventos.push_back(LlmEvent::ferramentas(std::move(chamadas), std::move(blocos)));
  }
  pensamentos_.clear();
  std::optional<ValorJson> usage;
  if (usage_) usage = ValorJson(std::move(*usage_));
  eventos.push_back(LlmEvent::done(std::move(usage)));
}

} // namespace transporte

namespace {

// Takes everything by value: the stream may outlive the transport object.
base::Fluxo<LlmEvent> conversarAnthropic(AnthropicTransport eu, std::string apiKey, std::vector<OutMessage> messages,
                                         std::string model, ChatOptions options, ProviderProfile profile,
                                         PedidoDeChat pedido) {
  const std::string provedor = transporte::provedorDoPerfil(profile);
  ojson corpo = transporte::corpoDoChatAnthropic(messages, model, options, pedido);
  messages.clear();
  auto eventos = transporte::eventosDoChat<transporte::LeitorDoFluxoAnthropic>(
      std::move(corpo), AnthropicTransport::_url(profile, "/messages"), eu._headers(apiKey, true), std::move(options),
      provedor);
  while (auto e = co_await eventos.proximo()) co_yield std::move(*e);
}

} // namespace

base::Fluxo<LlmEvent> AnthropicTransport::chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                                               ChatOptions options, ProviderProfile profile, PedidoDeChat pedido) {
  return conversarAnthropic(*this, std::move(apiKey), std::move(messages), std::move(model), std::move(options),
                            std::move(profile), std::move(pedido));
}

} // namespace zerezi
