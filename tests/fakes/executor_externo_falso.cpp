#include "tests/fakes/executor_externo_falso.hpp"

#include <libsoup/soup.h>

#include <cstdlib>
#include <filesystem>

namespace fakes {

using nlohmann::ordered_json;

namespace {

constexpr const char* kCaminho = "/v1/executor";
constexpr const char* kProtocolo = "zerezi.executor.v1";

std::string ok(ordered_json resultado) {
  return ordered_json{{"protocol", kProtocolo}, {"ok", true}, {"result", std::move(resultado)}}.dump();
}
std::string recusa(const std::string& erro) {
  return ordered_json{{"protocol", kProtocolo}, {"ok", false}, {"error", erro}}.dump();
}

} // namespace

ExecutorExternoFalso::ExecutorExternoFalso(Modo modo) {
  gchar* p = g_dir_make_tmp("executor-falso-XXXXXX", nullptr);
  pasta_ = p;
  g_free(p);
  GError* erro = nullptr;
  if (modo == Modo::https) {
    const std::string cert = pasta_ + "/c.pem", chave = pasta_ + "/k.pem";
    const std::string gerar = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + chave + " -out " + cert +
                              " -days 1 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    if (std::system(gerar.c_str()) != 0) return;
    GTlsCertificate* certificado = g_tls_certificate_new_from_files(cert.c_str(), chave.c_str(), &erro);
    if (!certificado) {
      g_clear_error(&erro);
      return;
    }
    servidor_ = soup_server_new("tls-certificate", certificado, nullptr);
    g_object_unref(certificado);
  } else {
    servidor_ = soup_server_new(nullptr, nullptr);
  }
  soup_server_add_handler(servidor_, nullptr, reinterpret_cast<SoupServerCallback>(&ExecutorExternoFalso::atender),
                          this, nullptr);
  auto opcoes = SOUP_SERVER_LISTEN_IPV4_ONLY;
  if (modo == Modo::https) opcoes = static_cast<SoupServerListenOptions>(opcoes | SOUP_SERVER_LISTEN_HTTPS);
  if (!soup_server_listen_local(servidor_, 0, opcoes, &erro)) {
    g_clear_error(&erro);
    g_object_unref(servidor_);
    servidor_ = nullptr;
    return;
  }
  GSList* uris = soup_server_get_uris(servidor_);
  endpoint_ = std::string(modo == Modo::https ? "https" : "http") + "://127.0.0.1:" +
              std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data))) + kCaminho;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

ExecutorExternoFalso::~ExecutorExternoFalso() {
  if (servidor_) {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }
  std::error_code ec;
  std::filesystem::remove_all(pasta_, ec);
}

std::string ExecutorExternoFalso::endpoint() const { return endpoint_; }

SoupSession* ExecutorExternoFalso::sessaoQueConfia() const {
  SoupSession* sessao = soup_session_new();
  if (GTlsDatabase* confianca = g_tls_file_database_new((pasta_ + "/c.pem").c_str(), nullptr)) {
    soup_session_set_tls_database(sessao, confianca);
    g_object_unref(confianca);
  }
  return sessao;
}

std::vector<ordered_json> ExecutorExternoFalso::corposDe(const std::string& metodo) const {
  std::vector<ordered_json> r;
  for (const auto& p : pedidos) {
    ordered_json j = ordered_json::parse(p.corpo, nullptr, false);
    if (j.is_object() && j.value("method", "") == metodo) r.push_back(std::move(j));
  }
  return r;
}

void ExecutorExternoFalso::atender(SoupServer*, SoupServerMessage* msg, const char* caminho, void*, void* dado) {
  auto* self = static_cast<ExecutorExternoFalso*>(dado);
  PedidoAoServico p = pedidoRecebido(msg);
  SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
  p.corpo.assign(corpo->data ? corpo->data : "", static_cast<std::size_t>(corpo->length));
  self->pedidos.push_back(p);
  if (!self->redirecionarPara.empty()) {
    soup_server_message_set_redirect(msg, 302, self->redirecionarPara.c_str());
    return;
  }
  const Resposta r = p.metodo == "POST" ? self->responder(caminho, p.corpo) : Resposta{405, "{}"};
  soup_server_message_set_status(msg, r.status, nullptr);
  soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, r.corpo.data(), r.corpo.size());
}

ExecutorExternoFalso::Resposta ExecutorExternoFalso::responder(const std::string& caminho, const std::string& texto) {
  if (foraDoAr) return {503, R"({"error":"fora do ar"})"};
  if (caminho != kCaminho) return {404, R"({"error":"sem rota"})"};
  const ordered_json pedido = ordered_json::parse(texto, nullptr, false);
  if (!pedido.is_object() || pedido.value("protocol", "") != kProtocolo) return {400, recusa("protocolo")};
  const std::string metodo = pedido.value("method", "");
  if (auto cru = respostasCruas.find(metodo); cru != respostasCruas.end()) return cru->second;
  if (metodo == "capabilities") return {200, ok(capacidades)};
  if (metodo == "execution.estimate")
    return {200, ok({{"estimatedCostCents", estimativa ? ordered_json(*estimativa) : ordered_json(nullptr)}})};
  if (metodo == "execution.submit") {
    const ordered_json execucao = pedido.value("execution", ordered_json::object());
    const std::string id = execucao.value("id", "");
    if (id.empty()) return {200, recusa("sem id")};
    // A real executor keeps one execution per id, however often it is sent.
    ++submissoes[id];
    auto [it, novo] = remotos.try_emplace(id, "remoto-" + std::to_string(remotos.size() + 1));
    if (novo) estados.try_emplace(it->second, "aguardando");
    return {200, ok({{"id", it->second}, {"state", "aguardando"}, {"estimatedCostCents", estimativa.value_or(0)},
                     {"queuePosition", 1}})};
  }
  const std::string remoto = pedido.value("executionId", "");
  auto estado = estados.find(remoto);
  if (estado == estados.end()) return {200, recusa("execução desconhecida")};
  if (metodo == "execution.status")
    return {200, ok({{"id", remoto}, {"state", estado->second}, {"estimatedCostCents", custoNoEstado},
                     {"queuePosition", 0}})};
  if (metodo == "execution.artifacts") return {200, ok({{"items", artefatos}})};
  if (metodo == "execution.cancel") {
    estado->second = "cancelada";
    return {200, ok(ordered_json::object())};
  }
  return {200, recusa("método desconhecido")};
}

} // namespace fakes
