#include "tests/core/oficial/apoio_do_oficial.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/comum/arquivos.hpp"

namespace teste {

namespace {

// libsoup hands "%2F" of a request path to the handler as "/".
std::string semBarraCodificada(std::string caminho) {
  for (std::size_t p = caminho.find("%2F"); p != std::string::npos; p = caminho.find("%2F", p))
    caminho.replace(p, 3, "/");
  return caminho;
}

} // namespace

RegistroNpmFalso::RegistroNpmFalso() : servidor_(soup_server_new(nullptr, nullptr)) {
  GInetAddress* local = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* endereco = g_inet_socket_address_new(local, 0);
  GError* erro = nullptr;
  soup_server_listen(servidor_, endereco, static_cast<SoupServerListenOptions>(0), &erro);
  g_object_unref(endereco);
  g_object_unref(local);
  if (erro) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error(m);
  }
  GSList* uris = soup_server_get_uris(servidor_);
  endereco_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  soup_server_add_handler(
      servidor_, nullptr,
      +[](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer d) {
        auto* r = static_cast<RegistroNpmFalso*>(d);
        const std::string caminho = semBarraCodificada(g_uri_get_path(soup_server_message_get_uri(msg)));
        r->pedidos_.push_back(caminho);
        const auto it = r->respostas_.find(caminho);
        if (it == r->respostas_.end()) {
          soup_server_message_set_status(msg, 404, nullptr);
          return;
        }
        soup_server_message_set_status(msg, it->second.status, nullptr);
        soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, it->second.corpo.data(),
                                         it->second.corpo.size());
      },
      this, nullptr);
}

RegistroNpmFalso::~RegistroNpmFalso() {
  soup_server_disconnect(servidor_);
  g_object_unref(servidor_);
}

void RegistroNpmFalso::responder(const std::string& caminho, int status, std::string corpo) {
  respostas_[semBarraCodificada(caminho)] = {status, std::move(corpo)};
}

PathFalso::PathFalso() {
  gchar* p = g_dir_make_tmp("zerezi-oficial-teste-XXXXXX", nullptr);
  pasta_ = p;
  g_free(p);
  g_mkdir_with_parents(bin().c_str(), 0700);
  // Only the few system programs the scripts use: a tool installed on this
  // computer must not be found.
  const std::string sistema = pasta_ + "/sistema";
  g_mkdir_with_parents(sistema.c_str(), 0700);
  for (const char* programa : {"sh", "chmod", "cat", "rm", "mkdir", "sleep"}) {
    gchar* achado = g_find_program_in_path(programa);
    if (achado && symlink(achado, (sistema + "/" + programa).c_str()) != 0) g_warning("no link for %s", programa);
    g_free(achado);
  }
  pathAntes_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin() + ":" + sistema).c_str(), 1);
}

PathFalso::~PathFalso() {
  setenv("PATH", pathAntes_.c_str(), 1);
  const std::string apagar = "rm -rf '" + pasta_ + "'";
  if (std::system(apagar.c_str()) != 0) g_warning("could not remove %s", pasta_.c_str());
}

std::string PathFalso::script(const std::string& nome, const std::string& corpo, const std::string& subpasta) {
  const std::string dir = pasta_ + "/" + subpasta;
  g_mkdir_with_parents(dir.c_str(), 0700);
  if (subpasta != "bin") {
    const std::string atual = std::getenv("PATH");
    if (atual.find(dir + ":") == std::string::npos) setenv("PATH", (dir + ":" + atual).c_str(), 1);
  }
  const std::string caminho = dir + "/" + nome;
  escreverArquivo(caminho, "#!/bin/sh\n" + corpo + "\n");
  g_chmod(caminho.c_str(), 0700);
  return caminho;
}

std::string PathFalso::anotar(const std::string& nome) const {
  return "echo \"$*\" >> '" + pasta_ + "/" + nome + ".args'";
}

std::vector<std::string> PathFalso::anotados(const std::string& nome) const {
  std::vector<std::string> r;
  std::ifstream f(pasta_ + "/" + nome + ".args");
  for (std::string l; std::getline(f, l);) r.push_back(l);
  return r;
}

} // namespace teste
