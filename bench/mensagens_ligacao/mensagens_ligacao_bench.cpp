// The link between the main process and a messages window, measured as the
// window uses it: a client thread posts commands to the parent's server and
// polls for their results while the main loop runs the relay.
//  - `ler` of a page of 80 messages (command plus result polls) beside a
//    bare loopback GET that returns the same result bytes (goal: 3x at most);
//  - a 16 MiB attachment in 256 parts plus the final send beside one POST
//    of the whole file to a bare server (goal: 10 s at most).
// Prints the medians of the rounds.
//
// Run: build/bench/mensagens_ligacao/mensagens_ligacao_bench [rounds]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <glib.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "mensagens/ligacao/repasse_janela_mensagens.hpp"
#include "tests/mensagens/ligacao/controle_conversa_falso.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using zerezi::JsonJanela;
using K = zerezi::ComandoJanelaMensagens;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Resposta {
  int status = 0;
  std::string corpo;
};

// One exchange from the client thread's own session.
Resposta trocar(SoupSession* s, const char* metodo, const std::string& url, const std::string& token,
                const std::string& corpo = {}) {
  SoupMessage* m = soup_message_new(metodo, url.c_str());
  if (!token.empty())
    soup_message_headers_replace(soup_message_get_request_headers(m), "Authorization", ("Bearer " + token).c_str());
  if (!corpo.empty()) {
    GBytes* b = g_bytes_new(corpo.data(), corpo.size());
    soup_message_set_request_body_from_bytes(m, "application/json", b);
    g_bytes_unref(b);
  }
  GError* erro = nullptr;
  GBytes* r = soup_session_send_and_read(s, m, nullptr, &erro);
  Resposta out;
  out.status = static_cast<int>(soup_message_get_status(m));
  if (r) {
    gsize n = 0;
    const auto* p = static_cast<const char*>(g_bytes_get_data(r, &n));
    out.corpo.assign(p, n);
    g_bytes_unref(r);
  }
  if (erro) g_error_free(erro);
  g_object_unref(m);
  return out;
}

struct Cliente {
  std::string base;
  std::string token;
  std::int64_t seq = 0;

  JsonJanela comando(SoupSession* s, K c, JsonJanela a) {
    const zerezi::PedidoJanelaMensagens p(++seq, c, a);
    auto r = trocar(s, "POST", base + "/comando", token, zerezi::jsonCanonicoJanelaMensagens(p.paraJson()));
    while (r.status == 202) r = trocar(s, "GET", base + "/resultado/" + std::to_string(p.seq()), token);
    if (r.status != 200) {
      std::fprintf(stderr, "falhou: %d %s\n", r.status, r.corpo.substr(0, 200).c_str());
      std::exit(1);
    }
    return nlohmann::ordered_json::parse(r.corpo)["dados"];
  }
};

// Runs `fn` on a thread with its own session while the main loop serves.
template <typename F>
void noCliente(F fn) {
  std::atomic<bool> pronto{false};
  std::thread t([&] {
    GMainContext* ctx = g_main_context_new();
    g_main_context_push_thread_default(ctx);
    SoupSession* s = soup_session_new();
    fn(s);
    g_object_unref(s);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
    pronto = true;
  });
  while (!pronto) g_main_context_iteration(nullptr, TRUE);
  t.join();
}

// A bare server answering every request with the same bytes.
struct Nu {
  SoupServer* s = soup_server_new(nullptr, nullptr);
  std::string corpo;
  int porta = 0;
  Nu() {
    soup_server_add_handler(
        s, nullptr,
        +[](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer d) {
          const auto& c = static_cast<Nu*>(d)->corpo;
          soup_server_message_set_status(m, 200, nullptr);
          soup_server_message_set_response(m, "application/json", SOUP_MEMORY_COPY, c.data(), c.size());
        },
        this, nullptr);
    soup_server_listen_local(s, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(s);
    porta = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~Nu() {
    soup_server_disconnect(s);
    g_object_unref(s);
  }
};

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 20;
  zerezi::teste_ligacao::ControleFalso local;
  zerezi::LeituraConversaMensagens pagina;
  for (int i = 0; i < 80; ++i) {
    zerezi::MensagemMsg m;
    m.contaId = local.alvo_.caixaId;
    m.conversaId = local.alvo_.conversaId;
    m.id = "wamid." + std::to_string(i);
    m.ts = 1'700'000'000'000 + i;
    m.texto = std::string(180, static_cast<char>('a' + i % 26));
    m.status = "lida";
    pagina.mensagens.push_back(m);
  }
  local.leitura = pagina;
  auto abrir = zerezi::RelayPaiConversaMensagens::abrir([] { return true; }, JsonJanela{{"tema", "dark"}}, local);
  auto relay = base::rodar(std::move(abrir));
  Cliente cliente{"http://127.0.0.1:" + std::to_string(relay->configuracao().porta), relay->configuracao().token};

  Nu nu;
  const std::string urlNu = "http://127.0.0.1:" + std::to_string(nu.porta) + "/";
  bancada::Figura ler, nuLer, partes, nuPost;
  noCliente([&](SoupSession* s) {
    const JsonJanela snap = cliente.comando(s, K::ler, JsonJanela::object());
    nu.corpo = zerezi::jsonCanonicoJanelaMensagens(
        JsonJanela{{"versao", 1}, {"seq", 1}, {"estado", "ok"}, {"dados", snap}});
    for (int r = 0; r < rodadas; ++r) {
      auto t0 = Relogio::now();
      cliente.comando(s, K::ler, JsonJanela::object());
      ler.somar(ms(Relogio::now() - t0));
      t0 = Relogio::now();
      trocar(s, "GET", urlNu, "");
      nuLer.somar(ms(Relogio::now() - t0));
    }
  });
  std::printf("ler 80 mensagens (%zu bytes): link %.2f ms, GET nu %.2f ms, razao %.2f (meta <= 3)\n",
              nu.corpo.size(), ler.mediana(), nuLer.mediana(), ler.mediana() / nuLer.mediana());

  std::string arquivo(zerezi::kMaiorArquivoJanela, '\0');
  for (std::size_t i = 0; i < arquivo.size(); ++i) arquivo[i] = static_cast<char>((i * 131) >> 3);
  const int rodadasGrandes = std::max(1, rodadas / 5);
  noCliente([&](SoupSession* s) {
    for (int r = 0; r < rodadasGrandes; ++r) {
      auto t0 = Relogio::now();
      const auto cap =
          cliente
              .comando(s, K::anexoIniciar,
                       {{"nome", "f.bin"}, {"mime", "application/octet-stream"}, {"total", arquivo.size()}})["uploadcap"]
              .get<std::string>();
      for (std::size_t i = 0; i * zerezi::kTamanhoDaParte < arquivo.size(); ++i)
        cliente.comando(s, K::anexoParte,
                        {{"uploadcap", cap},
                         {"indice", i},
                         {"bytesBase64", zerezi::base64Padrao(std::string_view(arquivo).substr(
                                             i * zerezi::kTamanhoDaParte, zerezi::kTamanhoDaParte))}});
      cliente.comando(s, K::enviarAnexo, {{"uploadcap", cap}});
      partes.somar(ms(Relogio::now() - t0));
      t0 = Relogio::now();
      trocar(s, "POST", urlNu, "", arquivo);
      nuPost.somar(ms(Relogio::now() - t0));
    }
  });
  if (local.anexo != arquivo) {
    std::fprintf(stderr, "o anexo chegou diferente\n");
    return 1;
  }
  std::printf("16 MiB em partes: %.0f ms (meta <= 10000), um POST nu %.0f ms, razao %.1f\n", partes.mediana(),
              nuPost.mediana(), partes.mediana() / nuPost.mediana());
  base::rodar(relay->revogar());
  return 0;
}
