#include "llm/transportes/transporte_chat.hpp"


#include <glib.h>

#include "base/json_fora.hpp"
#include "base/texto.hpp"
#include "base/vigia_de_travamento.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi::transporte {

namespace {
constexpr std::size_t kImagensQueViajam = 4;
}

PedidoHttp pedidoHttpDeChat(const std::string& endereco, const ChatOptions& options) {
  std::optional<base::Cancelamento> aborto;
  if (options.cancelamento) aborto = options.cancelamento->token();
  return PedidoHttp("POST", endereco, std::move(aborto));
}

std::set<std::pair<std::size_t, std::size_t>> resultadosComImagemQueViajam(const std::vector<OutMessage>& mensagens) {
  std::set<std::pair<std::size_t, std::size_t>> viajam;
  std::ptrdiff_t ultimaDaPessoa = -1;
  for (std::size_t i = 0; i < mensagens.size(); ++i) {
    if (mensagens[i].role == "user" && !mensagemDeContextoInterno(mensagens[i].content)) {
      ultimaDaPessoa = static_cast<std::ptrdiff_t>(i);
    }
  }
  for (std::size_t i = mensagens.size(); i-- > static_cast<std::size_t>(ultimaDaPessoa + 1);) {
    const OutMessage& m = mensagens[i];
    if (m.role != "tool") continue;
    for (std::size_t j = m.respostas.size(); j-- > 0;) {
      if (m.respostas[j].imagens.empty()) continue;
      viajam.emplace(i, j);
      if (viajam.size() >= kImagensQueViajam) return viajam;
    }
  }
  return viajam;
}

std::string provedorDoPerfil(const ProviderProfile& profile) {
  if (OpenAiCompat::ehServidorDaCasa(profile)) return {};
  std::string nome = base::aparar(profile.name);
  if (!nome.empty()) return nome;
  const std::string b = base::aparar(profile.baseUrl);
  GUri* uri = g_uri_parse(b.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  const char* h = g_uri_get_host(uri);
  std::string host = h ? h : "";
  g_uri_unref(uri);
  return host;
}

std::string_view dadoDaLinha(std::string_view linha) {
  if (!linha.starts_with("data:")) return {};
  return base::apararVista(linha.substr(5));
}

} // namespace zerezi::transporte

namespace zerezi::transporte {

base::Tarefa<EnvioDeChat> enviarChat(ojson corpo, std::string endereco, CabecalhosDoProvedor cabecalhos,
                                     const ChatOptions& options) {
  VigiaDeTravamento::instance().marcar("pedido");
  auto codificacao = json_fora::jsonEncodeFora(std::move(corpo));
  std::string texto = co_await std::move(codificacao);
  auto cliente = newClient();
  auto http = pedidoHttpDeChat(endereco, options);
  http.cabecalhos(cabecalhos);
  http.corpo(std::move(texto));
  auto envio = sendOrThrow(*cliente, http);
  RespostaEmFluxo resposta = co_await std::move(envio);
  co_return EnvioDeChat{std::move(cliente), std::move(resposta)};
}

base::Tarefa<void> falharComOCorpo(RespostaEmFluxo& resposta, std::string provedor) {
  auto leitura = resposta.lerTudo();
  const std::string corpo = co_await std::move(leitura);
  throw LlmException(humanError(resposta.status(), corpo, provedor), {.status = resposta.status()});
}

} // namespace zerezi::transporte
