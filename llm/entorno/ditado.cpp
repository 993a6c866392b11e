#include "llm/entorno/ditado.hpp"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/endereco_local.hpp"
#include "rede/llm_exception.hpp"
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

void Ditado::comecar(const void* quem) {
  alvo = quem;
  gravando = true;
  notifyListeners();
}

void Ditado::terminar() {
  alvo = nullptr;
  gravando = false;
  notifyListeners();
}

std::string Ditado::enderecoDaTranscricao(const std::string& baseUrl) {
  return transporte::semBarrasNoFim(baseUrl) + "/audio/transcriptions";
}

std::string Ditado::corpoDaTranscricao(const std::string& fronteira, const std::string& audio,
                                       const std::string& nomeDoArquivo, const std::string& tipo) {
  auto campo = [&](const char* nome, const std::string& valor) {
    return "--" + fronteira + "\r\nContent-Disposition: form-data; name=\"" + nome + "\"\r\n\r\n" + valor + "\r\n";
  };
  // A quote or a line break in the name would end the header early.
  std::string nome;
  for (char c : nomeDoArquivo) nome += (c == '"' || c == '\r' || c == '\n' || c == '\\') ? '_' : c;
  std::string corpo = campo("model", "whisper-1") + campo("response_format", "json");
  corpo += "--" + fronteira + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + nome +
           "\"\r\nContent-Type: " + tipo + "\r\n\r\n";
  corpo += audio;
  corpo += "\r\n--" + fronteira + "--\r\n";
  return corpo;
}

base::Tarefa<std::string> Ditado::transcrever(const ProviderProfile& perfil, std::string chave, std::string audio,
                                              std::string nomeDoArquivo, std::string tipo) {
  const std::string baseUrl = perfil.baseUrl;
  const std::string endereco = enderecoDaTranscricao(baseUrl);
  // The boundary must not occur in the recording.
  std::string fronteira;
  do {
    gchar* u = g_uuid_string_random();
    fronteira = std::string("zerezi-") + u;
    g_free(u);
  } while (audio.find(fronteira) != std::string::npos);
  transporte::PedidoHttp pedido("POST", endereco);
  if (chavePodeIrPara(baseUrl, endereco) && !chave.empty()) pedido.cabecalho("authorization", "Bearer " + chave);
  const std::string tipoDoCorpo = "multipart/form-data; boundary=" + fronteira;
  pedido.corpo(corpoDaTranscricao(fronteira, audio, nomeDoArquivo, tipo), tipoDoCorpo.c_str());
  auto cliente = transporte::newClient();
  auto enviar = transporte::pedirTexto(*cliente, pedido, std::chrono::seconds(60));
  const transporte::RespostaHttp r = co_await std::move(enviar);
  if (r.status < 200 || r.status > 299) throw LlmException::http(r.status, r.corpo, perfil.name);
  const auto j = nlohmann::json::parse(r.corpo, nullptr, false);
  if (!j.is_object() || !j.contains("text") || !j["text"].is_string())
    throw LlmException("o servidor de ditado não devolveu texto");
  co_return base::aparar(j["text"].get<std::string>());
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
