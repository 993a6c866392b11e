#include "mensagens/janela/controle_conversa_remoto.hpp"

#include <algorithm>
#include <stdexcept>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/objeto_g.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

ModoDoTema temaDeTexto(const std::string& t) {
  if (t == "light") return ModoDoTema::light;
  if (t == "dark") return ModoDoTema::dark;
  return ModoDoTema::system;
}

std::string textoEm(const nlohmann::json& j, const char* chave) {
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

ControleConversaRemoto::ControleConversaRemoto(ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo)
    : config_(std::move(config)), intervalo_(intervalo) {
  aparencia_.tema = ModoDoTema::system;
  sessao_ = soup_session_new();
  soup_session_set_timeout(sessao_, 10);
}

ControleConversaRemoto::~ControleConversaRemoto() {
  dispose();
  if (sessao_) g_object_unref(sessao_);
}

base::Tarefa<std::unique_ptr<ControleConversaRemoto>> ControleConversaRemoto::conectar(
    ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo) {
  std::unique_ptr<ControleConversaRemoto> c(new ControleConversaRemoto(std::move(config), intervalo));
  try {
    co_await c->_carregar();
  } catch (...) {
    c->dispose();
    throw;
  }
  c->escopo_.disparar(c->_acompanhar(), "acompanhar a conversa da janela de mensagens");
  co_return c;
}

void ControleConversaRemoto::dispose() {
  if (descartado_) return;
  descartado_ = true;
  const bool mudou = !fechado_ || conectado_;
  fechado_ = true;
  conectado_ = false;
  if (sessao_) soup_session_abort(sessao_);
  if (mudou) notifyListeners();
}

base::Tarefa<void> ControleConversaRemoto::_carregar() {
  const std::string endereco = "http://127.0.0.1:" + std::to_string(config_.porta) + "/janela/conversa?limite=80";
  base::ObjetoG<SoupMessage> guarda(soup_message_new("GET", endereco.c_str()));
  SoupMessage* m = guarda.get();
  if (!m) throw std::runtime_error("endereço inválido da janela de mensagens");
  soup_message_headers_replace(soup_message_get_request_headers(m), "Authorization",
                               ("Bearer " + config_.token).c_str());
  SoupSession* sessao = sessao_;
  auto iniciar = [sessao, m](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    soup_session_send_and_read_async(sessao, m, G_PRIORITY_DEFAULT, c, cb, d);
  };
  auto chamada = base::gio(iniciar);
  base::ResultadoGio r = co_await chamada;
  GError* erro = nullptr;
  GBytes* lido = soup_session_send_and_read_finish(sessao, r, &erro);
  if (!lido) {
    std::string motivo = erro ? erro->message : "sem resposta";
    if (erro) g_error_free(erro);
    throw std::runtime_error("janela de mensagens: " + motivo);
  }
  gsize n = 0;
  const char* p = static_cast<const char*>(g_bytes_get_data(lido, &n));
  std::string texto(p ? p : "", n);
  g_bytes_unref(lido);
  const auto status = soup_message_get_status(m);
  if (status != SOUP_STATUS_OK) throw std::runtime_error("janela de mensagens: HTTP " + std::to_string(status));

  auto j = nlohmann::json::parse(texto, nullptr, false);
  if (!j.is_object()) throw std::runtime_error("janela de mensagens: resposta ilegível");
  if (descartado_) co_return;

  if (auto a = j.find("aparencia"); a != j.end() && a->is_object()) {
    aparencia_.tema = temaDeTexto(textoEm(*a, "tema"));
    if (auto e = a->find("escala"); e != a->end() && e->is_number()) aparencia_.escala = std::clamp(e->get<double>(), 0.5, 3.0);
    if (auto i = textoEm(*a, "idioma"); !i.empty()) aparencia_.idioma = i;
    if (auto pid = a->find("pid"); pid != a->end() && pid->is_number_integer()) aparencia_.pidDoPai = pid->get<std::int64_t>();
  }
  if (auto a = j.find("alvo"); a != j.end() && a->is_object()) {
    alvo_.conta = textoEm(*a, "conta");
    alvo_.caixaId = textoEm(*a, "caixaId");
    alvo_.conversaId = textoEm(*a, "conversaId");
  }
  if (alvo_.caixaId.empty() || alvo_.conversaId.empty())
    throw std::runtime_error("janela de mensagens: conversa ausente");
  conectado_ = true;
  carregado_ = true;
  if (auto f = j.find("fechada"); f != j.end() && f->is_boolean() && f->get<bool>()) fechado_ = true;
  notifyListeners();
}

base::Tarefa<void> ControleConversaRemoto::_acompanhar() {
  while (!descartado_) {
    co_await base::esperar(intervalo_);
    if (descartado_) co_return;
    try {
      co_await _carregar();
    } catch (const std::exception&) {
      // The main process went away or refused us: the window closes on this.
      if (descartado_) co_return;
      conectado_ = false;
      notifyListeners();
      co_return;
    }
  }
}

} // namespace zerezi
