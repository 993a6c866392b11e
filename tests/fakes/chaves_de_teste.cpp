#include "tests/fakes/chaves_de_teste.hpp"

#include <glib.h>

#include <stdexcept>

namespace fakes::chaves {

void openssl(const std::string& quem, std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("openssl"));
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gint estado = 0;
  GError* erro = nullptr;
  const bool ok =
      g_spawn_sync(nullptr, argv.data(), nullptr,
                   GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                   nullptr, nullptr, nullptr, &estado, &erro);
  const std::string m = erro ? erro->message : "";
  g_clear_error(&erro);
  if (!ok || !g_spawn_check_wait_status(estado, nullptr))
    throw std::runtime_error(quem + ": openssl " + args.front() + " failed " + m);
}

std::string lerArquivo(const std::string& caminho) {
  gchar* texto = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(caminho.c_str(), &texto, &n, nullptr)) throw std::runtime_error("sem " + caminho);
  std::string r(texto, n);
  g_free(texto);
  return r;
}

std::string base64(const std::string& bytes) {
  gchar* c = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = c;
  g_free(c);
  return r;
}

void gerarEd25519(const std::string& quem, const std::string& arquivo) {
  openssl(quem, {"genpkey", "-algorithm", "ed25519", "-out", arquivo});
}

std::string publicaEd25519(const std::string& quem, const std::string& arquivo) {
  const std::string der = arquivo + ".publica.der";
  openssl(quem, {"pkey", "-in", arquivo, "-pubout", "-outform", "DER", "-out", der});
  const std::string bytes = lerArquivo(der);
  // The DER ends with the raw key.
  if (bytes.size() < 32) throw std::runtime_error(quem + ": short public key");
  return base64(bytes.substr(bytes.size() - 32));
}

std::string assinarEd25519(const std::string& quem, const std::string& chave, const std::string& documento,
                           const std::string& rascunho) {
  const std::string doc = rascunho + ".json", sig = rascunho + ".sig";
  if (!g_file_set_contents(doc.c_str(), documento.data(), static_cast<gssize>(documento.size()), nullptr))
    throw std::runtime_error(quem + ": cannot write " + doc);
  openssl(quem, {"pkeyutl", "-sign", "-inkey", chave, "-rawin", "-in", doc, "-out", sig});
  return base64(lerArquivo(sig));
}

} // namespace fakes::chaves
