// One HTTPS hook, from the emission of its event on the bus to the moment
// the loopback server receives the post, beside a bare libsoup POST of the
// same body to the same server. Both open a fresh client each time (the
// hook does: one client per request), so the handshake is in both figures
// and the ratio is the hook's own cost: the bus, the permission gate, the
// redaction and the transport layer. Goal: hook / bare ≤ 1.3.
//
// Run: build/bench/hook_http/hook_http_bench [runs, default 100]
#include <glib.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/tarefas/executores_de_hook.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/preferencias/store.hpp"
#include "rede/transporte_http.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool rodarComando(const std::string& c) { return std::system((c + " >/dev/null 2>&1").c_str()) == 0; }

std::optional<Relogio::time_point> recebido;

void atender(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
  recebido = Relogio::now();
  soup_server_message_set_status(msg, 204, nullptr);
}

// Spins the loop until the server saw the request, 10 s at most.
bool ateReceber() {
  const auto limite = Relogio::now() + std::chrono::seconds(10);
  while (!recebido && Relogio::now() < limite) g_main_context_iteration(nullptr, TRUE);
  return recebido.has_value();
}

SoupSession* sessaoQueConfia(const std::string& ca) {
  SoupSession* s = soup_session_new();
  GTlsDatabase* confianca = g_tls_file_database_new(ca.c_str(), nullptr);
  soup_session_set_tls_database(s, confianca);
  g_object_unref(confianca);
  return s;
}

} // namespace

int main(int argc, char** argv) {
  const int vezes = argc > 1 ? std::atoi(argv[1]) : 100;
  char* r = g_dir_make_tmp("hook-http-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  g_setenv("HOME", raiz.c_str(), TRUE);

  // A CA of the bench's own and a certificate for 127.0.0.1 that it signs.
  const std::string ca = raiz + "/ca.pem", caKey = raiz + "/ca.key", chave = raiz + "/srv.key",
                    csr = raiz + "/srv.csr", cert = raiz + "/srv.pem", ext = raiz + "/ext.cnf";
  std::ofstream(ext) << "subjectAltName=IP:127.0.0.1\n";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
  if (!rodarComando("openssl req -x509" + ec + "-keyout " + caKey + " -out " + ca + " -days 1 -subj /CN=ca") ||
      !rodarComando("openssl req" + ec + "-keyout " + chave + " -out " + csr + " -subj /CN=127.0.0.1") ||
      !rodarComando("openssl x509 -req -in " + csr + " -CA " + ca + " -CAkey " + caKey + " -CAcreateserial -out " +
                    cert + " -days 1 -extfile " + ext)) {
    std::fprintf(stderr, "openssl could not make the certificates\n");
    return 2;
  }
  GError* erro = nullptr;
  GTlsCertificate* certificado = g_tls_certificate_new_from_files(cert.c_str(), chave.c_str(), &erro);
  if (!certificado) {
    std::fprintf(stderr, "certificate: %s\n", erro->message);
    return 2;
  }
  SoupServer* servidor = soup_server_new("tls-certificate", certificado, nullptr);
  g_object_unref(certificado);
  soup_server_add_handler(servidor, nullptr, atender, nullptr, nullptr);
  if (!soup_server_listen_local(servidor, 0,
                                SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS),
                                &erro)) {
    std::fprintf(stderr, "listen: %s\n", erro->message);
    return 2;
  }
  GSList* uris = soup_server_get_uris(servidor);
  const std::string url =
      "https://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data))) + "/gancho";
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  // The client trusts the bench's CA, as in use it trusts the system's.
  transporte::clienteHttp() = [ca] { return sessaoQueConfia(ca); };
  base::rodar(Store::instance().init(raiz + "/configuracoes.json"));
  auto& permissoes = Permissoes::instance();
  permissoes.usar(Store::instance());
  permissoes.carregar();
  base::rodar(permissoes.aplicar(Politica::acessoCompleto));

  auto& bus = EventosZerezi::instance();
  bus.registrarExecutor(TipoAcaoHookZerezi::http, executarHookHttp);
  bus.registrarHook(HookZerezi{.id = "bench.http",
                               .eventos = {TipoEventoZerezi::tarefaConcluida},
                               .acao = TipoAcaoHookZerezi::http,
                               .configuracao = {{"url", url}},
                               .habilitado = true});
  const EventoZerezi modelo(TipoEventoZerezi::tarefaConcluida, "conversa-bench",
                            {{"status", "completed"}, {"ferramentas", 12}, {"duracao_ms", 48210}}, "projeto-bench");
  const std::string corpo = RedatorDeSegredos::redigirValor(modelo.toJson()).dump();

  bancada::Figura hook, nua;
  int falhas = 0;
  base::EscopoDeTarefas escopo;
  // Warm both paths once: the TLS backend and the first session are loaded here.
  for (int i = -1; i < vezes; ++i) {
    // The hook: one emission of the event the bus hands to the HTTP executor.
    recebido.reset();
    const EventoZerezi evento(TipoEventoZerezi::tarefaConcluida, "conversa-bench",
                              {{"status", "completed"}, {"ferramentas", 12}, {"duracao_ms", 48210}}, "projeto-bench");
    auto inicio = Relogio::now();
    escopo.disparar(bus.emitir(evento), "emissão");
    if (!ateReceber()) {
      if (i < 0) {
        std::fprintf(stderr, "the bus ran no hook for the event\n");
        return 1;
      }
      ++falhas;
    } else if (i >= 0) {
      hook.somar(ms(*recebido - inicio));
    }
    while (escopo.emAndamento()) g_main_context_iteration(nullptr, TRUE);

    // Bare: the same body posted on a fresh session of the same trust.
    recebido.reset();
    inicio = Relogio::now();
    SoupSession* sessao = sessaoQueConfia(ca);
    SoupMessage* msg = soup_message_new("POST", url.c_str());
    GBytes* bytes = g_bytes_new(corpo.data(), corpo.size());
    soup_message_set_request_body_from_bytes(msg, "application/json", bytes);
    g_bytes_unref(bytes);
    bool fim = false;
    soup_session_send_and_read_async(
        sessao, msg, G_PRIORITY_DEFAULT, nullptr,
        +[](GObject* s, GAsyncResult* res, gpointer d) {
          if (GBytes* b = soup_session_send_and_read_finish(SOUP_SESSION(s), res, nullptr)) g_bytes_unref(b);
          *static_cast<bool*>(d) = true;
        },
        &fim);
    if (!ateReceber()) ++falhas;
    else if (i >= 0) nua.somar(ms(*recebido - inicio));
    while (!fim) g_main_context_iteration(nullptr, TRUE);
    g_object_unref(msg);
    soup_session_abort(sessao);
    g_object_unref(sessao);
  }

  const double h = hook.mediana(), n = nua.mediana();
  std::printf("execuções: %d (falhas: %d)\n", vezes, falhas);
  std::printf("hook (emissão → servidor):  mediana %.3f ms, pior %.3f ms\n", h, hook.pior());
  std::printf("POST nu (libsoup):           mediana %.3f ms, pior %.3f ms\n", n, nua.pior());
  std::printf("hook / nu: %.2f× (meta ≤ 1.30×)\n", n > 0 ? h / n : 0.0);
  soup_server_disconnect(servidor);
  g_object_unref(servidor);
  std::error_code e;
  std::filesystem::remove_all(raiz, e);
  return falhas == 0 ? 0 : 1;
}
