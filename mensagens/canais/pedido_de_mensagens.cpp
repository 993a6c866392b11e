#include "mensagens/canais/pedido_de_mensagens.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi::canais {

using nlohmann::json;

base::Tarefa<SessaoDeMensagens> SessaoDeMensagens::capturar() {
  auto leitura = MensagensApi::instance().credencial();
  auto c = co_await std::move(leitura);
  if (!c) throw ErroDeEstado(t("Entre na sua conta Zerezi para usar Mensagens."));
  SessaoDeMensagens s;
  s.endereco_ = std::move(c->endereco);
  s.chave_ = std::move(c->chave);
  co_return s;
}

base::Tarefa<void> SessaoDeMensagens::conferir() const {
  auto leitura = MensagensApi::instance().credencial();
  auto c = co_await std::move(leitura);
  if (!c) throw ErroDeEstado(t("Entre na sua conta Zerezi para usar Mensagens."));
  if (c->endereco != endereco_ || c->chave != chave_) throw ErroDeEstado(t("A conta mudou. Abra a conversa novamente."));
}

base::Tarefa<json> SessaoDeMensagens::pedir(std::string metodo, std::string caminho, json corpo,
                                            std::optional<Consulta> consulta,
                                            std::chrono::milliseconds prazo) const {
  auto antes = conferir();
  co_await std::move(antes);
  const ZiVidu cliente(endereco_, chave_, prazo);
  auto pedido = cliente.mensagens(std::move(metodo), std::move(caminho), std::move(corpo), std::move(consulta));
  json resposta = co_await std::move(pedido);
  auto depois = conferir();
  co_await std::move(depois);
  co_return resposta;
}

std::string textoDoErroDeMensagens(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& x) {
    if (const json* d = x.detalhes(); d && d->is_object()) {
      auto m = d->find("message");
      if (m != d->end() && m->is_string() && !base::aparar(m->get<std::string>()).empty()) return m->get<std::string>();
    }
    return x.error();
  } catch (const ErroDeEstado& x) {
    return x.what();
  } catch (...) {
    return t("Não consegui falar com o servidor. Tente de novo.");
  }
}

std::string componenteDaUri(std::string_view texto) {
  char* e = g_uri_escape_string(std::string(texto).c_str(), "!*'()", FALSE);
  std::string r = e ? e : "";
  g_free(e);
  return r;
}

} // namespace zerezi::canais
