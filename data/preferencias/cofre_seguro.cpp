#include "data/preferencias/cofre_seguro.hpp"

#include <libsecret/secret.h>

namespace zerezi {

namespace {

const SecretSchema* esquema() {
  static const SecretSchema s = {
      "zu.varnoque.varnoque_zu.Segredo",
      SECRET_SCHEMA_NONE,
      {
          {"chave", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
  };
  return &s;
}

[[noreturn]] void lancar(GError* erro) {
  std::string motivo = erro ? erro->message : "erro desconhecido";
  if (erro) g_error_free(erro);
  throw ErroDoCofre(motivo);
}

} // namespace

base::Tarefa<std::optional<std::string>> CofreSeguroDaPlataforma::ler(std::string chave) {
  auto r = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_password_lookup(esquema(), c, cb, d, "chave", chave.c_str(), nullptr);
  });
  GError* erro = nullptr;
  gchar* valor = secret_password_lookup_finish(r, &erro);
  if (erro) lancar(erro);
  if (!valor) co_return std::nullopt;
  std::string texto = valor;
  secret_password_free(valor);
  co_return texto;
}

base::Tarefa<void> CofreSeguroDaPlataforma::gravar(std::string chave, std::string valor) {
  auto r = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_password_store(esquema(), SECRET_COLLECTION_DEFAULT, chave.c_str(), valor.c_str(), c, cb, d, "chave",
                          chave.c_str(), nullptr);
  });
  GError* erro = nullptr;
  if (!secret_password_store_finish(r, &erro) || erro) lancar(erro);
}

base::Tarefa<void> CofreSeguroDaPlataforma::apagar(std::string chave) {
  auto r = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_password_clear(esquema(), c, cb, d, "chave", chave.c_str(), nullptr);
  });
  GError* erro = nullptr;
  // False without an error means there was nothing to delete.
  secret_password_clear_finish(r, &erro);
  if (erro) lancar(erro);
}

std::unique_ptr<CofreSeguro> criarCofreDaPlataforma() { return std::make_unique<CofreSeguroDaPlataforma>(); }

} // namespace zerezi
