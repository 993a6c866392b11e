#include <algorithm>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/raciocinio_provedor.hpp"
#include "llm/transportes/transporte_openai_privado.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

using ojson = nlohmann::ordered_json;

namespace campo = base::campo;
using campo::membro;

// Keys of a model entry copied into its information, in this order.
constexpr const char* kChavesDaInformacao[] = {
    "status",     "status_hint", "available",      "routes_to",      "forca_zu", "desliga_web",
    "modo",       "descricao",   "tools",          "rotulo",         "nome_publico",
    "context_window", "context_length", "limits", "meta",     "capacidades",
};

std::string comoTexto(const ojson& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::string idDoModelo(const ojson& elemento) {
  if (!elemento.is_object()) return comoTexto(elemento);
  if (const auto* v = membro(elemento, "id")) return comoTexto(*v);
  if (const auto* v = membro(elemento, "name")) return comoTexto(*v);
  return {};
}

} // namespace

OpenAiCompat::OpenAiCompat(std::string cliente, std::string versao, std::string idAparelho)
    : cliente_(std::move(cliente)), versao_(std::move(versao)), idAparelho_(std::move(idAparelho)) {}

bool OpenAiCompat::ehServidorDaCasa(const ProviderProfile& profile) {
  const std::string b = base::aparar(profile.baseUrl);
  GUri* uri = g_uri_parse(b.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* h = g_uri_get_host(uri);
  std::string host = base::minusculasAscii(h ? h : "");
  g_uri_unref(uri);
  const std::string dominio(kDominioDaCasa);
  if (host == dominio) return true;
  return host.size() > dominio.size() && host.compare(host.size() - dominio.size(), dominio.size(), dominio) == 0 &&
         host[host.size() - dominio.size() - 1] == '.';
}

std::string OpenAiCompat::_url(const ProviderProfile& profile, std::string_view path) {
  return transporte::semBarrasNoFim(profile.baseUrl) + std::string(path);
}

CabecalhosDoProvedor OpenAiCompat::_headers(const std::string& key, const ProviderProfile& profile, bool sse) const {
  CabecalhosDoProvedor h;
  h.emplace_back("Content-Type", "application/json");
  if (!key.empty()) h.emplace_back("Authorization", "Bearer " + key);
  if (sse) h.emplace_back("Accept", "text/event-stream");
  h.emplace_back("User-Agent", "ChatZereziIA/" + versao_);
  h.emplace_back("X-Zerezi-Client", cliente_);
  if (ehServidorDaCasa(profile)) {
    if (!idAparelho_.empty()) h.emplace_back("X-Zerezi-Device", idAparelho_);
    h.emplace_back("X-Zerezi-Video", "1");
    h.emplace_back("X-Zerezi-Plataforma", "linux");
  }
  return h;
}

base::Tarefa<std::vector<std::string>> OpenAiCompat::models(std::string apiKey, ProviderProfile& profile) {
  const std::string endereco = _url(profile, "/models");
  auto pedido = transporte::pedirTexto("GET", endereco, _headers(apiKey, profile));
  transporte::RespostaHttp r = co_await std::move(pedido);
  if (r.status > 399) throw LlmException::http(r.status, r.corpo, transporte::provedorDoPerfil(profile));

  ojson corpo = ojson::parse(r.corpo);
  ojson lista = ojson::array();
  if (corpo.is_object()) {
    if (auto it = corpo.find("data"); it != corpo.end() && !it->is_null()) lista = *it;
  } else {
    lista = std::move(corpo);
  }
  // Anything but a list is a type error for the caller.
  const auto& elementos = lista.get_ref<const ojson::array_t&>();

  ojson informacoes = ojson::object();
  std::vector<std::string> ids;
  for (const auto& e : elementos) {
    std::string id = idDoModelo(e);
    if (!id.empty()) ids.push_back(id);
    if (!e.is_object() || id.empty()) continue;
    ojson info = ojson::object();
    if (auto rz = e.find("reasoning"); rz != e.end() && rz->is_object()) {
      for (auto it = rz->begin(); it != rz->end(); ++it) info[it.key()] = it.value();
      auto niveis = rz->find("levels");
      info["levels"] = niveis == rz->end() ? ojson(nullptr) : *niveis;
    }
    for (const char* chave : kChavesDaInformacao) {
      if (const auto* v = membro(e, chave)) info[chave] = *v;
    }
    if (!info.empty()) informacoes[id] = std::move(info);
  }
  profile.modelInfo = ValorJson(std::move(informacoes));
  std::sort(ids.begin(), ids.end());
  co_return ids;
}

bool OpenAiCompat::suportaFerramentas(const ProviderProfile& profile, const std::string& model) const {
  const auto& todas = profile.modelInfo.json();
  if (!todas.is_object()) return true;
  auto it = todas.find(model);
  if (it == todas.end() || !it->is_object()) return true;
  const auto& info = *it;
  if (!campo::booleano(info, "tools", true) || !campo::booleano(info, "ferramentas", true)) return false;
  for (const char* grupo : {"capacidades", "capabilities"}) {
    auto g = info.find(grupo);
    if (g == info.end() || !g->is_object()) continue;
    for (const char* chave : {"tools", "ferramentas", "tool_calling"}) {
      if (!campo::booleano(*g, chave, true)) return false;
    }
  }
  return true;
}

namespace transporte {

namespace {

// The model's declared reasoning levels, lower-case.
std::vector<std::string> niveisDeclarados(const ProviderProfile& profile, const std::string& model) {
  std::vector<std::string> niveis;
  const ojson& todas = profile.modelInfo.json();
  const ojson* info = todas.is_object() ? membroDoTipo(todas, model.c_str(), ojson::value_t::object) : nullptr;
  const ojson* lista = info ? membroDoTipo(*info, "levels", ojson::value_t::array) : nullptr;
  if (!lista) return niveis;
  for (const auto& n : *lista) niveis.push_back(base::minusculasAscii(base::aparar(campo::comoTexto(n))));
  return niveis;
}

} // namespace

ojson corpoDoChatOpenAi(const std::vector<OutMessage>& messages, const std::string& model, const ChatOptions& options,
                        const ProviderProfile& profile, const PedidoDeChat& pedido) {
  const bool casa = OpenAiCompat::ehServidorDaCasa(profile);
  ojson corpo = {{"model", model}, {"stream", true}};
  corpo["messages"] = OpenAiCompat::_mensagens(messages, pedido.system.value_or(std::string()),
                                               {.builtin = profile.builtin, .extras = profile.ziVidu && casa});
  if (!pedido.ferramentas.empty()) {
    ojson tools = ojson::array();
    for (const auto& f : pedido.ferramentas) {
      tools.push_back({{"type", "function"},
                       {"function", {{"name", f.nome}, {"description", f.descricao}, {"parameters", f.esquema.json()}}}});
    }
    corpo["tools"] = std::move(tools);
  }
  if (pedido.temperature) corpo["temperature"] = *pedido.temperature;
  const bool daCasa = profile.builtin || profile.presetId == "zerezi";
  corpo.update(
      raciocinio_provedor::raciocinioOpenAi(niveisDeclarados(profile, model), profile.baseUrl, daCasa, options.thinking)
          .json());
  if (options.webSearch) corpo["web_search"] = true;
  if (casa && options.modoPlano) corpo["zerezi_plan_mode"] = true;
  return corpo;
}

CabecalhosDoProvedor cabecalhosDoChatOpenAi(const OpenAiCompat& transporte, const std::string& apiKey,
                                            const ChatOptions& options, const ProviderProfile& profile) {
  const bool casa = OpenAiCompat::ehServidorDaCasa(profile);
  CabecalhosDoProvedor h = transporte._headers(apiKey, profile, true);
  h.emplace_back("X-Zerezi-Web", options.webSearch ? std::string("on") : options.webMode);
  if (casa) h.emplace_back("X-Zerezi-Modo", OpenAiCompat::modoDoPedido(options));
  if (casa && options.modoPlano) h.emplace_back("X-Zerezi-Plan-Mode", "read-only");
  if (options.modoZu) h.emplace_back("X-Zerezi-Zu", "on");
  h.emplace_back("X-Zerezi-Mode", options.modoCodigo ? "vibe" : "chat");
  if (!options.conversationId.empty()) h.emplace_back("X-Zerezi-Conversation", options.conversationId);
  // Companion conversations tell the service which turn they belong to.
  if (casa && options.conversationId.starts_with("dazudir-") && !options.turnId.empty()) {
    h.emplace_back("X-Zerezi-Turn-ID", options.turnId);
  }
  if (!options.origemChat.empty()) h.emplace_back("X-Zerezi-Origem-Chat", options.origemChat);
  if (options.interno) h.emplace_back("X-Zerezi-Interno", "1");
  return h;
}

} // namespace transporte

std::string OpenAiCompat::modoDoPedido(const ChatOptions& options) {
  if (options.modoZu) return "zerezi";
  return options.modoCodigo ? "code" : "chat";
}

namespace {

// Takes everything by value: the stream may outlive the transport object.
base::Fluxo<LlmEvent> conversarOpenAi(OpenAiCompat eu, std::string apiKey, std::vector<OutMessage> messages,
                                      std::string model, ChatOptions options, ProviderProfile profile,
                                      PedidoDeChat pedido) {
  const std::string provedor = transporte::provedorDoPerfil(profile);
  ojson corpo = transporte::corpoDoChatOpenAi(messages, model, options, profile, pedido);
  messages.clear(); // images can be large; the body holds them now
  auto envio = transporte::enviarChat(std::move(corpo), OpenAiCompat::_url(profile, "/chat/completions"),
                                     transporte::cabecalhosDoChatOpenAi(eu, apiKey, options, profile), options);
  transporte::EnvioDeChat enviado = co_await std::move(envio);
  transporte::RespostaEmFluxo& resposta = enviado.resposta;

  if (resposta.status() > 399) {
    auto leitura = resposta.lerTudo();
    const std::string erro = co_await std::move(leitura);
    throw LlmException::http(resposta.status(), erro, provedor);
  }
  if (base::minusculasAscii(resposta.cabecalho("content-type")).find("event-stream") == std::string::npos) {
    auto leitura = resposta.lerTudo();
    const std::string inteiro = co_await std::move(leitura);
    for (auto& e : OpenAiCompat::_wholeJson(inteiro)) co_yield std::move(e);
    co_return;
  }

  transporte::LeitorDoFluxoOpenAi leitor(provedor);
  auto eventos = transporte::eventosDasLinhas(resposta, leitor);
  while (auto e = co_await eventos.proximo()) co_yield std::move(*e);
}

} // namespace

base::Fluxo<LlmEvent> OpenAiCompat::chat(std::string apiKey, std::vector<OutMessage> messages, std::string model,
                                         ChatOptions options, ProviderProfile profile, PedidoDeChat pedido) {
  return conversarOpenAi(*this, std::move(apiKey), std::move(messages), std::move(model), std::move(options),
                         std::move(profile), std::move(pedido));
}

} // namespace zerezi
