#include "llm/ditado.hpp"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transporte_http.hpp"

namespace zerezi {

Ditado& Ditado::instance() {
  static Ditado* d = new Ditado(); // lives to the end of the process
  return *d;
}

std::string Ditado::enderecoDaSaude(const std::string& baseUrl) {
  const std::string b = base::aparar(baseUrl);
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(b.c_str(), G_URI_FLAGS_NONE, &erro);
  if (!uri) {
    std::string m = erro ? erro->message : "endereço inválido";
    if (erro) g_error_free(erro);
    throw std::invalid_argument(m);
  }
  const char* h = g_uri_get_host(uri);
  std::string host = h ? h : "";
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  std::string r = std::string(g_uri_get_scheme(uri)) + "://" + host;
  if (g_uri_get_port(uri) > 0) r += ":" + std::to_string(g_uri_get_port(uri));
  g_uri_unref(uri);
  return r + "/health";
}

base::Tarefa<void> Ditado::conferirServidor(const ProviderProfile& perfil, std::string chave) {
  const std::string baseUrl = perfil.baseUrl; // the profile may change while we wait
  try {
    auto pedido = transporte::pedirTexto("GET", enderecoDaSaude(baseUrl), {{"authorization", "Bearer " + chave}},
                                         std::chrono::seconds(8));
    transporte::RespostaHttp r = co_await std::move(pedido);
    if (r.status > 399) co_return;
    const auto j = nlohmann::json::parse(r.corpo);
    if (!j.is_object()) co_return;
    auto stt = j.find("audio_stt");
    if (stt == j.end() || !stt->is_object()) co_return;
    std::string status;
    if (auto s = stt->find("status"); s != stt->end()) status = s->is_string() ? s->get<std::string>() : s->dump();
    servidorDisponivel = status == "ok";
    notifyListeners();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[ditado] nao conferi o servidor: %s\n", e.what());
  }
}

} // namespace zerezi
