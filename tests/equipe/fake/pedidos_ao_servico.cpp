#include "tests/equipe/fake/pedidos_ao_servico.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "tests/comum/laco.hpp"

namespace pedidos_ao_servico {

using nlohmann::json;

std::string Resposta::tipoDoErro() const {
  return corpo.is_object() ? corpo.value("/error/type"_json_pointer, "") : "";
}
std::string Resposta::mensagem() const {
  return corpo.is_object() ? corpo.value("/error/message"_json_pointer, "") : "";
}

struct EmCurso::Dados {
  SoupSession* sessao = nullptr;
  SoupMessage* msg = nullptr;
  GCancellable* cancelar = g_cancellable_new();
  bool pronto = false;
  Resposta resposta;
  ~Dados() {
    g_object_unref(cancelar);
    g_object_unref(msg);
    g_object_unref(sessao);
  }
};

EmCurso::EmCurso(const std::string& endereco, const std::string& chave, const std::string& metodo,
                 const std::string& caminho, const std::optional<json>& corpo)
    : d_(std::make_shared<Dados>()) {
  d_->sessao = soup_session_new();
  d_->msg = soup_message_new(metodo.c_str(), (endereco + "/zu/equipe" + caminho).c_str());
  if (!chave.empty())
    soup_message_headers_replace(soup_message_get_request_headers(d_->msg), "Authorization",
                                 ("Bearer " + chave).c_str());
  if (corpo) {
    const std::string texto = corpo->dump();
    GBytes* b = g_bytes_new(texto.data(), texto.size());
    soup_message_set_request_body_from_bytes(d_->msg, "application/json", b);
    g_bytes_unref(b);
  }
  // The callback holds the data, so a request given up still ends cleanly.
  auto* dono = new std::shared_ptr<Dados>(d_);
  soup_session_send_and_read_async(
      d_->sessao, d_->msg, G_PRIORITY_DEFAULT, d_->cancelar,
      [](GObject* o, GAsyncResult* r, gpointer p) {
        auto* dono = static_cast<std::shared_ptr<Dados>*>(p);
        Dados& d = **dono;
        GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(o), r, nullptr);
        d.resposta.status = soup_message_get_status(d.msg);
        if (const char* t = soup_message_headers_get_content_type(soup_message_get_response_headers(d.msg), nullptr))
          d.resposta.tipo = t;
        if (bytes) {
          gsize n = 0;
          const char* b = static_cast<const char*>(g_bytes_get_data(bytes, &n));
          d.resposta.bruto.assign(b ? b : "", n);
          g_bytes_unref(bytes);
        }
        d.resposta.corpo = json::parse(d.resposta.bruto, nullptr, false);
        d.pronto = true;
        delete dono;
      },
      dono);
}

EmCurso::~EmCurso() {
  if (!d_->pronto) desistir();
}

bool EmCurso::pronto() const { return d_->pronto; }

const Resposta& EmCurso::resposta(std::chrono::milliseconds limite) {
  teste::esperarAte([&] { return d_->pronto; }, limite);
  return d_->resposta;
}

void EmCurso::desistir() {
  g_cancellable_cancel(d_->cancelar);
  soup_session_abort(d_->sessao);
}

std::unique_ptr<EmCurso> enviar(const std::string& endereco, const std::string& chave, const std::string& metodo,
                                const std::string& caminho, const std::optional<json>& corpo) {
  return std::make_unique<EmCurso>(endereco, chave, metodo, caminho, corpo);
}

Resposta pedir(const std::string& endereco, const std::string& chave, const std::string& metodo,
               const std::string& caminho, const std::optional<json>& corpo) {
  EmCurso e(endereco, chave, metodo, caminho, corpo);
  return e.resposta();
}

} // namespace pedidos_ao_servico
