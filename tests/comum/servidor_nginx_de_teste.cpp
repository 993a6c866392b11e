#include "tests/comum/servidor_nginx_de_teste.hpp"

#include <gio/gio.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/comum/portas.hpp"

namespace fs = std::filesystem;

namespace teste {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

std::string lerTudo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

std::optional<std::string> ServidorNginxDeTeste::indisponivel() {
  if (::access(kNginx, X_OK) != 0) return std::string("no ") + kNginx + " (Debian's nginx-light)";
  gchar* openssl = g_find_program_in_path("openssl");
  if (!openssl) return std::string("no openssl");
  g_free(openssl);
  return std::nullopt;
}

ServidorNginxDeTeste::ServidorNginxDeTeste(const std::string& locais) {
  if (auto motivo = indisponivel()) throw std::runtime_error(*motivo);
  gchar* p = g_dir_make_tmp("nginx-teste-XXXXXX", nullptr);
  if (!p) throw std::runtime_error("nginx de teste: sem pasta temporária");
  pasta_ = p;
  g_free(p);
  fs::create_directories(pasta_ + "/www");
  fs::create_directories(pasta_ + "/logs");
  fs::create_directories(pasta_ + "/tmp");
  const std::string cert = pasta_ + "/cert.pem", chave = pasta_ + "/chave.pem";
  const std::string gerar = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + chave + "' -out '" + cert +
                            "' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
  if (std::system(gerar.c_str()) != 0) throw std::runtime_error("nginx de teste: openssl não fez o certificado");

  porta_ = portaTcpLivre();
  const std::string t = pasta_ + "/tmp/";
  std::ofstream conf(pasta_ + "/nginx.conf");
  conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << pasta_ << "/nginx.pid;\n"
       << "error_log " << pasta_ << "/logs/error.log warn;\n"
       << "events { worker_connections 64; }\n"
       << "http {\n  access_log off;\n  default_type application/json;\n"
       << "  client_body_temp_path " << t << "body;\n  proxy_temp_path " << t << "proxy;\n"
       << "  fastcgi_temp_path " << t << "fastcgi;\n  uwsgi_temp_path " << t << "uwsgi;\n"
       << "  scgi_temp_path " << t << "scgi;\n"
       << "  server {\n    listen 127.0.0.1:" << porta_ << " ssl;\n"
       << "    ssl_certificate " << cert << ";\n    ssl_certificate_key " << chave << ";\n"
       << "    root " << pasta_ << "/www;\n" << locais << "\n  }\n}\n";
  conf.close();

  std::vector<std::string> args = {kNginx, "-p", pasta_, "-c", pasta_ + "/nginx.conf"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GError* erro = nullptr;
  GPid pid = 0;
  if (!g_spawn_async(nullptr, argv.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                              G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, &pid, &erro)) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error("nginx de teste: " + m);
  }
  pid_ = pid;
  for (int i = 0; i < 500; ++i) {
    if (portaAceita(porta_)) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      throw std::runtime_error("nginx de teste não subiu: " + lerTudo(pasta_ + "/logs/error.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("nginx de teste não escutou: " + lerTudo(pasta_ + "/logs/error.log"));
}

ServidorNginxDeTeste::~ServidorNginxDeTeste() {
  if (pid_) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  std::error_code e;
  if (!pasta_.empty()) fs::remove_all(pasta_, e);
}

std::string ServidorNginxDeTeste::endereco(const std::string& caminho) const {
  return "https://127.0.0.1:" + std::to_string(porta_) + caminho;
}

void ServidorNginxDeTeste::servir(const std::string& caminho, const std::string& bytes) const {
  const fs::path alvo = fs::path(pasta_ + "/www") / fs::path(caminho).relative_path();
  fs::create_directories(alvo.parent_path());
  std::ofstream out(alvo, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

GTlsDatabase* ServidorNginxDeTeste::confianca() const {
  GError* erro = nullptr;
  GTlsDatabase* db = g_tls_file_database_new((pasta_ + "/cert.pem").c_str(), &erro);
  if (!db) {
    std::string m = erro ? erro->message : "?";
    g_clear_error(&erro);
    throw std::runtime_error("nginx de teste: " + m);
  }
  return db;
}

} // namespace teste
