#include "llm/entorno/ditado.hpp"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/endereco_local.hpp"
#include "rede/transporte_http.hpp"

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

namespace {

struct Origem {
  std::string esquema;
  std::string host;
  int porta = -1;
};

std::optional<Origem> origemDe(const std::string& endereco) {
  const std::string e = base::aparar(endereco);
  GUri* uri = g_uri_parse(e.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  Origem o;
  o.esquema = base::minusculasAscii(g_uri_get_scheme(uri));
  const char* h = g_uri_get_host(uri);
  o.host = base::minusculasAscii(h ? h : "");
  o.porta = g_uri_get_port(uri);
  g_uri_unref(uri);
  if (o.porta < 0) o.porta = o.esquema == "https" ? 443 : o.esquema == "http" ? 80 : -1;
  if (o.host.empty()) return std::nullopt;
  return o;
}

} // namespace

bool Ditado::chavePodeIrPara(const std::string& baseUrl, const std::string& endereco) {
  const auto dono = origemDe(baseUrl);
  const auto destino = origemDe(endereco);
  if (!dono || !destino) return false;
  if (dono->esquema != destino->esquema || dono->host != destino->host || dono->porta != destino->porta) return false;
  if (destino->esquema == "https") return true;
  return destino->esquema == "http" && enderecoLocal(endereco);
}

base::Tarefa<void> Ditado::conferirServidor(const ProviderProfile& perfil, std::string chave) {
  const std::string baseUrl = perfil.baseUrl; // the profile may change while we wait
  try {
    const std::string endereco = enderecoDaSaude(baseUrl);
    // A key that may not travel there is left out, as an empty one would be.
    const std::string enviada = chavePodeIrPara(baseUrl, endereco) ? chave : std::string();
    auto pedido =
        transporte::pedirTexto("GET", endereco, {{"authorization", "Bearer " + enviada}}, std::chrono::seconds(8));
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
